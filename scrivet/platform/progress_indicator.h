#pragma once
// The progress indicator a script run drives (the status-bar bar of the main window). Its minimum is
// always 0.
namespace scrivet {

class IProgressIndicator {
 public:
  virtual ~IProgressIndicator();
  virtual void SetPosition(int position) = 0;
  virtual void SetMaximum(int maximum) = 0;
  virtual int Maximum() const = 0;
};

// Keeps position and maximum and shows nothing.
class TNullProgressIndicator : public IProgressIndicator {
 public:
  void SetPosition(int position) override { FPosition = position; }
  void SetMaximum(int maximum) override { FMaximum = maximum; }
  int Maximum() const override { return FMaximum; }
  int Position() const { return FPosition; }

 private:
  int FPosition = 0;
  int FMaximum = 100;
};

}  // namespace scrivet
