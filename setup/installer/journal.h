// The journal of one installer call: a file in the installer folder holding a record of every
// change before it is made, and finally a commit mark. `TTransaction` runs the operations of a
// call through it; `RecoverJournal` finishes or undoes the journal a stopped call left behind.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "setup/installer/operations.h"

namespace setup::installer {

class TTransaction {
public:
  // `journalPath` is the journal's file; with `rollback` false nothing is journaled and a failure
  // leaves the changes made so far. `environment` must outlive the transaction.
  TTransaction(IEnvironment& environment, std::string journalPath, bool rollback);
  // Rolls back when neither Commit nor Rollback was called.
  ~TTransaction();
  TTransaction(const TTransaction&) = delete;
  TTransaction& operator=(const TTransaction&) = delete;

  // Writes the journal's first record. REQUIRES: no journal file exists (recover it first).
  TStatus Begin(const std::string& description);
  // Journals the operation, then performs it; the transaction keeps it for Rollback or Commit.
  // On failure whatever part of it was done stays for Rollback to undo.
  TStatus Run(std::unique_ptr<IOperation> operation);
  // Journals several operations with one write, before any of them is performed: each is prepared
  // and recorded, in order. REQUIRES: no two of them work on the same path, since each is prepared
  // before the ones ahead of it are performed. RunNext then performs them one by one.
  // On failure nothing is journaled and `operations` stay with the caller (to try again).
  TStatus Reserve(std::vector<std::unique_ptr<IOperation>>& operations);
  // Performs the next reserved operation; the transaction keeps it as Run does.
  TStatus RunNext();
  // Performs the operation of the last Run or RunNext again (after its failure).
  TStatus RetryLast();
  // Marks the journal committed, finishes every operation (drops backups) and removes the journal.
  TStatus Commit();
  // Undoes every journaled operation, last first, and removes the journal. The first failure to
  // undo is returned (the rest are still tried); the journal then stays for the next call.
  TStatus Rollback();

  bool RollbackEnabled() const { return FRollback; }

private:
  IEnvironment& FEnvironment;
  std::string FJournalPath;
  bool FRollback;
  bool FOpen = false;
  std::vector<std::unique_ptr<IOperation>> FOperations;
  // An operation whose record could not be written (not performed).
  std::unique_ptr<IOperation> FPending;
  // Journaled by Reserve, not yet performed.
  std::deque<std::unique_ptr<IOperation>> FReserved;
};

// When a journal file is at `journalPath`: a committed one is finished, any other undone, last
// record first; then it is removed. `log` receives one line about what was done. Success when
// there was no journal or it was dealt with.
TStatus RecoverJournal(IEnvironment& environment, const std::string& journalPath,
                       const std::function<void(const std::string&)>& log);

}  // namespace setup::installer
