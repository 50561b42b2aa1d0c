/*
 * Keeps a call's changes undoable. TTransaction appends each operation's record to the journal
 * before performing it and holds every performed operation. Commit writes a commit mark and
 * finishes them; Rollback undoes them newest first. Begin must come first, and the destructor
 * rolls back an open transaction. With rollback off, no journal is written and Rollback only drops
 * the operations. RecoverJournal handles a journal left by a stopped call, finishing it when
 * committed and otherwise undoing it.
 */
#include "setup/installer/journal.h"

#include "setup/installer/record_text.h"

namespace setup::installer {

namespace {

const char* const JournalMark = "SCRIVET-JOURNAL";
const char* const CommitMark = "COMMIT";

}  // namespace

TTransaction::TTransaction(IEnvironment& environment, std::string journalPath, bool rollback)
    : FEnvironment(environment), FJournalPath(std::move(journalPath)), FRollback(rollback) {}

TTransaction::~TTransaction() {
  if (FOpen) Rollback();
}

TStatus TTransaction::Begin(const std::string& description) {
  FOpen = true;
  if (!FRollback) return {};
  TStatus status = FEnvironment.AppendFile(FJournalPath, RecordLine({JournalMark, "1", description}));
  // A failed header write leaves the transaction closed and removes any partly written journal.
  if (!status.Ok()) {
    FOpen = false;
    if (PathExists(FEnvironment, FJournalPath)) FEnvironment.RemoveFile(FJournalPath);
  }
  return status;
}

TStatus TTransaction::Run(std::unique_ptr<IOperation> operation) {
  operation->Prepare(FEnvironment);
  if (FRollback) {
    if (TStatus status = FEnvironment.AppendFile(FJournalPath, RecordLine(operation->Record()));
        !status.Ok()) {
      // The operation was not performed, and RetryLast journals and runs it again.
      FPending = std::move(operation);
      return status;
    }
  }
  IOperation& performed = *operation;
  // Stored before Perform, so an operation whose Perform fails is still undone by Rollback.
  FOperations.push_back(std::move(operation));
  return performed.Perform(FEnvironment);
}

TStatus TTransaction::Reserve(std::vector<std::unique_ptr<IOperation>>& operations) {
  std::string records;
  for (auto& operation : operations) {
    operation->Prepare(FEnvironment);
    records += RecordLine(operation->Record());
  }
  if (FRollback) {
    // All records go in one append. On failure the operations stay in the caller's vector and none
    // is reserved.
    if (TStatus status = FEnvironment.AppendFile(FJournalPath, records); !status.Ok()) return status;
  }
  for (auto& operation : operations) FReserved.push_back(std::move(operation));
  operations.clear();
  return {};
}

TStatus TTransaction::RunNext() {
  if (FReserved.empty()) return TStatus::Error(TStatusCode::InvalidArgument, "No operation is reserved");
  IOperation& performed = *FReserved.front();
  FOperations.push_back(std::move(FReserved.front()));
  FReserved.pop_front();
  return performed.Perform(FEnvironment);
}

TStatus TTransaction::RetryLast() {
  if (FPending) return Run(std::move(FPending));
  if (FOperations.empty()) return {};
  return FOperations.back()->Perform(FEnvironment);
}

TStatus TTransaction::Commit() {
  if (!FOpen) return {};
  if (FRollback) {
    // The mark precedes every Finish, so a journal found later with the mark is finished, not
    // undone. If the write fails, the transaction stays open.
    if (TStatus status = FEnvironment.AppendFile(FJournalPath, RecordLine({CommitMark})); !status.Ok())
      return status;
  }
  FOpen = false;
  for (auto& operation : FOperations) operation->Finish(FEnvironment);
  FOperations.clear();
  if (FRollback) FEnvironment.RemoveFile(FJournalPath);
  return {};
}

TStatus TTransaction::Rollback() {
  if (!FOpen) return {};
  FOpen = false;
  TStatus first;
  if (!FRollback) {
    FOperations.clear();
    return first;
  }
  FReserved.clear();
  for (auto it = FOperations.rbegin(); it != FOperations.rend(); ++it) {
    TStatus status = (*it)->Undo(FEnvironment);
    // Every operation is undone even after a failure. The first failure is returned and the
    // journal is kept.
    if (!status.Ok() && first.Ok()) first = status;
  }
  FOperations.clear();
  if (first.Ok()) FEnvironment.RemoveFile(FJournalPath);
  return first;
}

TStatus RecoverJournal(IEnvironment& environment, const std::string& journalPath,
                       const std::function<void(const std::string&)>& log) {
  if (!PathExists(environment, journalPath)) return {};
  std::string text;
  if (TStatus status = environment.ReadFile(journalPath, text); !status.Ok()) return status;
  std::vector<std::vector<std::string>> records = ParseRecords(text);
  std::string description = "an unfinished installation";
  if (!records.empty() && !records.front().empty() && records.front()[0] == JournalMark) {
    if (records.front().size() > 2) description = records.front()[2];
    records.erase(records.begin());
  }
  bool committed = false;
  std::vector<std::unique_ptr<IOperation>> operations;
  for (const auto& record : records) {
    // A commit mark anywhere marks the whole journal committed. Records that OperationFromRecord
    // cannot turn into an operation are skipped.
    if (record.size() == 1 && record[0] == CommitMark) {
      committed = true;
      continue;
    }
    if (auto operation = OperationFromRecord(record)) operations.push_back(std::move(operation));
  }
  TStatus first;
  if (committed) {
    for (auto& operation : operations) operation->Finish(environment);
    if (log)
      log("Finished the clean-up of " + description + " that was stopped after its changes were made.");
  } else {
    for (auto it = operations.rbegin(); it != operations.rend(); ++it) {
      TStatus status = (*it)->Undo(environment);
      if (!status.Ok() && first.Ok()) first = status;
    }
    if (log)
      log(first.Ok() ? "Rolled back " + description + " that was stopped before it finished."
                     : "Could not roll back " + description + ": " + first.Message());
  }
  // A failed undo keeps the journal so a later recovery can try again. After a commit the journal
  // is always removed.
  if (!first.Ok()) return first;
  return environment.RemoveFile(journalPath);
}

}  // namespace setup::installer
