/*
 * Tests TPackagePreparation against a real package file. TPackageWriter writes it in a temporary
 * folder, and the tests read it back with ReadPackage, or with raw read-only SQLite queries for
 * columns the reader does not expose. Each test starts from a fresh fixture package with a
 * ProductCode, the template "Intel;1033,1031", components MAIN (attributes 0) and DOCS (260), one
 * shortcut and one program identifier. The tests cover the queue, the new-instance codes and
 * identities, the platform cases, localization, and a missing file.
 */
#include "setup/runtime/package_database.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "setup/installer/package_reader.h"
#include "setup/installer/package_schema.h"
#include "setup/installer/packed_guid.h"
#include "setup/platform/environment.h"
#include "setup/testing/file_helpers.h"
#include "setup/testing/temp_folder.h"

namespace setup {
namespace {

using installer::kSummaryPackageCode;
using installer::kSummaryTemplate;
using installer::kSummaryWordCount;
using installer::TPackage;

class PackageDatabaseTest : public ::testing::Test {
protected:
  // The fixture package is committed before any test body runs, so every preparation opens a
  // complete file.
  PackageDatabaseTest() : Path(Temp.Path() + "setup.msi") {
    std::unique_ptr<installer::TPackageWriter> writer;
    EXPECT_TRUE(installer::TPackageWriter::Create(*CreateSystemEnvironment(), Path, writer).Ok());
    writer->SetProperty("ProductCode", "{11111111-1111-4111-8111-111111111111}");
    writer->SetProperty("ProductName", "Demo");
    writer->SetSummary(kSummaryTemplate, "Intel;1033,1031");
    writer->SetSummary(kSummaryPackageCode, "{22222222-2222-4222-8222-222222222222}");
    writer->SetSummary(kSummaryWordCount, "2");
    writer->AddComponent({"MAIN", "{33333333-3333-4333-8333-333333333333}", "TARGETDIR", 0, "", ""});
    writer->AddComponent({"DOCS", "{44444444-4444-4444-8444-444444444444}", "TARGETDIR", 256 | 4, "", ""});
    writer->AddShortcut({"S1", "P1000001_1", "OLD~1|Old name", "Old", "MAIN", "/opt/x", "", "", ""});
    writer->AddProgId({"Demo.File", "Demo file", "dmo", "open", ""});
    writer->Commit();
  }
  TPackage Read() {
    TPackage package;
    EXPECT_TRUE(installer::ReadPackage(*setup::CreateSystemEnvironment(), Path, package).Ok());
    return package;
  }
  // The rows of a query, their columns joined by "|".
  std::vector<std::string> Rows(const std::string& sql) {
    // Opened read-only, so inspecting the file cannot change it. A query that fails to prepare
    // gives no rows, and a null column reads as empty text.
    sqlite3* database = nullptr;
    sqlite3_open_v2(Path.c_str(), &database, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    std::vector<std::string> rows;
    if (sqlite3_prepare_v2(database, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
      while (sqlite3_step(statement) == SQLITE_ROW) {
        std::string row;
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
          const unsigned char* text = sqlite3_column_text(statement, i);
          row += (i ? "|" : "") + std::string(text ? reinterpret_cast<const char*>(text) : "");
        }
        rows.push_back(row);
      }
    }
    sqlite3_finalize(statement);
    sqlite3_close(database);
    return rows;
  }
  // Read lists DOCS before MAIN, as the expected {260, 0} for an unchanged package shows.
  std::vector<std::int64_t> Attributes() {
    std::vector<std::int64_t> values;
    for (const auto& component : Read().Components) values.push_back(component.Attributes);
    return values;
  }

  testing::TTempFolder Temp;
  std::string Path;
  TPackagePreparation Preparation;
};

TEST_F(PackageDatabaseTest, QueuedPropertiesAreWrittenOnceWithTheirQuotesReplaced) {
  // The "\r\n" is held in the queue as "$NEWLINE$" and restored on writing, while the quote is
  // replaced only when written.
  Preparation.AddPackageProperty("GREETING", "it's\r\ntwo lines");
  Preparation.AddPackageProperty("ProductName", "Renamed");
  Preparation.AddPackageProperty("A1000001", "TRUE");
  EXPECT_EQ(Preparation.Queue().front().second, "it's$NEWLINE$two lines");
  Preparation.PreparePackage(Path, "{99999999-9999-4999-8999-999999999999}",
                             "{88888888-8888-4888-8888-888888888888}");
  TPackage package = Read();
  EXPECT_EQ(package.Property("GREETING"), "it$QUOTE$s\r\ntwo lines");
  EXPECT_EQ(package.Property("ProductName"), "Renamed");
  EXPECT_EQ(package.Property("A1000001"), "TRUE");
  // Not a new instance: the codes stay.
  EXPECT_EQ(package.Property("ProductCode"), "{11111111-1111-4111-8111-111111111111}");
  EXPECT_EQ(package.SummaryValue(kSummaryPackageCode), "{22222222-2222-4222-8222-222222222222}");
  // PreparePackage empties the queue.
  EXPECT_FALSE(Preparation.HasQueue());

  // A second preparation without new properties writes nothing.
  {
    std::unique_ptr<installer::TPackageWriter> writer;
    // Changes the file behind the preparation's back. The queue is now empty, so the next
    // PreparePackage returns before opening the file and this value survives.
    installer::TPackageWriter::Open(Path, writer);
    writer->SetProperty("A1000001", "changed meanwhile");
    writer->Commit();
  }
  Preparation.PreparePackage(Path, "", "");
  EXPECT_EQ(Read().Property("A1000001"), "changed meanwhile");
}

TEST_F(PackageDatabaseTest, ANewInstanceGetsFreshIdentitiesAndCodes) {
  // Makes the next PreparePackage renew the identities and write both codes.
  Preparation.StartNewInstance();
  Preparation.AddPackageProperty("X", "1");
  Preparation.AddPackageProperty("ProductCode", "{11111111-1111-4111-8111-111111111111}");
  Preparation.PreparePackage(Path, "{99999999-9999-4999-8999-999999999999}",
                             "{88888888-8888-4888-8888-888888888888}");
  TPackage package = Read();
  EXPECT_EQ(package.SummaryValue(kSummaryPackageCode), "{88888888-8888-4888-8888-888888888888}");
  // The last queued property is written after the product code: it wins.
  EXPECT_EQ(package.Property("ProductCode"), "{11111111-1111-4111-8111-111111111111}");
  std::vector<std::string> ids;
  for (const auto& component : package.Components) {
    // The new identities are checked only for their GUID form and for differing from the
    // fixture's.
    EXPECT_TRUE(installer::IsGuidText(component.ComponentId));
    ids.push_back(component.ComponentId);
  }
  // In the reader's order ids[0] belongs to DOCS and ids[1] to MAIN, so each identity is compared
  // with its own old value.
  EXPECT_NE(ids[0], "{44444444-4444-4444-8444-444444444444}");
  EXPECT_NE(ids[1], "{33333333-3333-4333-8333-333333333333}");
  EXPECT_TRUE(Preparation.Renewed());

  // Renewed once only.
  Preparation.AddPackageProperty("Y", "2");
  Preparation.PreparePackage(Path, "{99999999-9999-4999-8999-999999999999}",
                             "{88888888-8888-4888-8888-888888888888}");
  EXPECT_EQ(Read().Components[0].ComponentId, ids[0]);
  EXPECT_EQ(Read().Property("ProductCode"), "{99999999-9999-4999-8999-999999999999}");
}

TEST_F(PackageDatabaseTest, PlatformFollowsTheSetting) {
  // Each case gives the template before, the setting, the template expected after, and the
  // attributes expected for DOCS then MAIN.
  struct {
    const char* Template;
    const char* Setting;
    const char* After;
    std::vector<std::int64_t> Attributes;
  } const cases[] = {
      {"Intel;1033,1031", "Win32", "Intel;1033,1031", {260, 0}},
      {"Intel;1033,1031", "x64", "x64;1033,1031", {260, 256}},
      {"Intel;1033,1031", "ia64", "Intel64;1033,1031", {260, 256}},
      {"x64;1033", "Win32", "Intel;1033", {4, 256}},
      {"x64;1033", "x64", "x64;1033", {260, 0}},
      {"Intel", "Other", "Intel;", {260, 256}},
  };
  // Each case writes the template and both components anew, so the attributes start again at 260
  // and 0. Win32 on "x64;1033" toggles bit 256 (260 to 4, 0 to 256), and x64 or ia64 on "Intel"
  // only sets it. "Other" is unmatched: it sets the bit and turns "Intel" into "Intel;".
  for (const auto& row : cases) {
    {
      std::unique_ptr<installer::TPackageWriter> writer;
      installer::TPackageWriter::Open(Path, writer);
      writer->SetSummary(kSummaryTemplate, row.Template);
      writer->AddComponent({"MAIN", "{33333333-3333-4333-8333-333333333333}", "TARGETDIR", 0, "", ""});
      writer->AddComponent({"DOCS", "{44444444-4444-4444-8444-444444444444}", "TARGETDIR", 260, "", ""});
      writer->Commit();
    }
    TPackagePreparation::SetPackagePlatform(Path, row.Setting);
    EXPECT_EQ(Read().SummaryValue(kSummaryTemplate), row.After) << row.Template << " " << row.Setting;
    // The word count is 8 after every case, matched or not.
    EXPECT_EQ(Read().SummaryValue(kSummaryWordCount), "8");
    EXPECT_EQ(Attributes(), row.Attributes) << row.Template << " " << row.Setting;
  }
}

TEST_F(PackageDatabaseTest, ShortcutsAndProgramIdentifiersAreLocalized) {
  // P9 matches no shortcut's folder key and changes nothing. The quote in "Neu's" stays, because
  // only PreparePackage replaces quotes.
  TPackagePreparation::LocalizeShortcuts(Path,
                                         {{"P1000001_1", "NEUER~1|Neuer Name", "Neu's"}, {"P9", "x", "y"}});
  TPackagePreparation::LocalizeProgIds(Path, {{"Demo.File", "Demo.Datei", "Demodatei"}});
  EXPECT_EQ(Rows("SELECT `Shortcut`, `Name`, `Description` FROM `Shortcut`"),
            std::vector<std::string>{"S1|NEUER~1|Neuer Name|Neu's"});
  // The identifier is renamed after its description is set, and the extension is untouched.
  EXPECT_EQ(Rows("SELECT `ProgId`, `Description`, `Extension` FROM `ProgId`"),
            std::vector<std::string>{"Demo.Datei|Demodatei|dmo"});
}

TEST_F(PackageDatabaseTest, AMissingDatabaseIsLeftAlone) {
  Preparation.AddPackageProperty("X", "1");
  // The queue is cleared even though the file cannot be opened. The database is opened without
  // creating, so no file appears.
  Preparation.PreparePackage(Temp.Path() + "missing.msi", "", "");
  TPackagePreparation::SetPackagePlatform(Temp.Path() + "missing.msi", "x64");
  EXPECT_FALSE(Preparation.HasQueue());
  EXPECT_FALSE(testing::FileExists(Temp.Path() + "missing.msi"));
}

}  // namespace
}  // namespace setup
