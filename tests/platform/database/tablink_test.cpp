#include "platform/database/connection.h"
#include "platform/database/databaseexceptions.h"
#include "platform/database/rowvault.h"
#include "platform/database/tablink.h"
#include "platform/database/uniqueconnection.h"

#include "support/failureinfo.h"
#include "support/testdatabase.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <memory>

#include <unistd.h>

namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using TestSupport::Backend;
using TestSupport::failureArgument;
using TestSupport::failureId;

constexpr char marker = '\x0F';

// The servers differ in the case in which they repeat a name.
std::string lastErrorInLowerCase(void* handle) {
    std::string text = TABLINK::dblasterror(handle);
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

TEST(Connection, TheFormOfTheConnectionStringPicksTheServerThatNamesWhatItCouldNotOpen) {
    TestSupport::TempFolder folder;
    const std::string path = folder.file("made.sqlite");
    {
        IUniqueConnection created("sqlite:" + path, "", TABLINK::OpenMode::Create);
        EXPECT_EQ(TABLINK::dbgetconnectiontype(created.GetHandle(), nullptr, nullptr), 1);
    }
    IUniqueConnection bare(path);
    EXPECT_EQ(TABLINK::dbgetconnectiontype(bare.GetHandle(), nullptr, nullptr), 1);

    // An embedded database must exist unless it is to be created, and must be a database.
    const std::string missing = folder.file("missing.sqlite");
    const std::string text = folder.write("notes.txt", std::string(4096, 'x'));
    const std::pair<std::string, std::string> refused[] = {
        {"postgresql://nobody@/x?host=/nonexistent-socket-dir", "nonexistent"},
        {"postgres:///x?host=/nonexistent-dir", "nonexistent"},
        {"host=/nonexistent-socket-dir dbname=x", "nonexistent"},
        {missing, missing},
        {text, "not a database"},
        {"sqlite:", ""},
    };
    for (const auto& [connection, cause] : refused) {
        try {
            IUniqueConnection opened(connection);
            ADD_FAILURE() << connection << " opened";
        } catch (const TABLINK::CDatabaseException& failure) {
            EXPECT_EQ(failureId(failure), "QEL_DB_CONNECT_ERR");
            EXPECT_EQ(failureArgument(failure, "CONNECTION"), connection);
            EXPECT_NE(failureArgument(failure, "CAUSE").find(cause), std::string::npos)
                << failureArgument(failure, "CAUSE");
        }
    }
    EXPECT_FALSE(std::filesystem::exists(missing)) << "reading must not leave a file behind";
}

TEST(Connection, PasswordsNeverReachAMessage) {
    EXPECT_EQ(TABLINK::displayConnectionString("postgresql://ann:s3cret@db.example/repo"),
              "postgresql://ann:***@db.example/repo");
    EXPECT_EQ(TABLINK::displayConnectionString("host=db password=s3cret dbname=repo"),
              "host=db password=*** dbname=repo");
    EXPECT_EQ(TABLINK::displayConnectionString("password = 'with space' host=db"),
              "password = *** host=db");
    EXPECT_EQ(TABLINK::displayConnectionString(
                  "postgresql:///repo?host=/run/db&password=s3cret&user=ann"),
              "postgresql:///repo?host=/run/db&password=***&user=ann");
    EXPECT_EQ(TABLINK::displayConnectionString("postgres://db/repo?password=s3cret"),
              "postgres://db/repo?password=***");
    EXPECT_EQ(TABLINK::displayConnectionString("/data/repo.sqlite"), "/data/repo.sqlite");
}

TEST(Connection, TheSchemaIsAQuotedIdentifierInEveryExpandedStatement) {
    TestSupport::TempFolder folder;
    IUniqueConnection connection(folder.file("x.sqlite"), "", TABLINK::OpenMode::Create);
    void* handle = connection.GetHandle();
    char out[257];
    const std::string statement = std::string("select * from ") + marker + "Cat, " + marker + "Typ";
    ASSERT_EQ(TABLINK::SQLExecuter::formatQuery(out, sizeof out, statement.c_str(), handle), 1);
    EXPECT_STREQ(out, "select * from Cat, Typ");

    ASSERT_EQ(TABLINK::dbsetrepositoryname(handle, "main", -1, nullptr), 1);
    ASSERT_EQ(TABLINK::SQLExecuter::formatQuery(out, sizeof out, statement.c_str(), handle), 1);
    EXPECT_STREQ(out, "select * from \"main\".Cat, \"main\".Typ");

    // A name is quoted whatever it holds, so it cannot end the identifier early.
    TABLINK::CConnection& inner = *static_cast<TABLINK::CConnection*>(handle);
    EXPECT_EQ(TABLINK::quoteIdentifier("a\"; drop table Cat; --"), "\"a\"\"; drop table Cat; --\"");
    // An embedded database has no schemas but its attached files.
    EXPECT_EQ(TABLINK::dbsetrepositoryname(handle, "elsewhere", -1, nullptr), 0);
    EXPECT_NE(std::string(TABLINK::dblasterror(handle)).find("elsewhere"), std::string::npos);
    EXPECT_EQ(inner.prefix(), "\"main\".") << "a refused schema leaves the one before";
    EXPECT_EQ(TABLINK::dbsetrepositoryname(handle, nullptr, -1, nullptr), 0);
    EXPECT_EQ(inner.prefix(), "\"main\".");

    // Too long for the buffer: cut, terminated, and answered as not done.
    const std::string longStatement = std::string(300, 'x') + marker + "Cat";
    std::memset(out, '?', sizeof out);
    EXPECT_EQ(TABLINK::SQLExecuter::formatQuery(out, sizeof out, longStatement.c_str(), handle), 0);
    EXPECT_EQ(std::strlen(out), 256u);
    // No room at all: nothing written, not even the terminator.
    EXPECT_EQ(TABLINK::SQLExecuter::formatQuery(out, 0, "x", handle), 0);
    EXPECT_EQ(out[0], 'x');
    EXPECT_FALSE(TABLINK::DBConnectivity::executeScript(handle, nullptr));
}

TEST(Connection, TheSchemaSettingIsTheOneGivenAndNamesTheRepository) {
    TestSupport::TempFolder folder;
    IUniqueConnection plain(folder.file("x.sqlite"), "", TABLINK::OpenMode::Create);
    ORLO::String value = "unchanged";
    ASSERT_TRUE(plain.GetSettings()->GetValue("27", value, 0, false));
    EXPECT_EQ(value, "");
    EXPECT_FALSE(plain.GetSettings()->GetValue("28", value, 0, false));
    char name[256];
    ASSERT_EQ(TABLINK::dbgetrepositoryname(plain.GetHandle(), name, nullptr, nullptr), 1);
    EXPECT_STREQ(name, "main");

    IUniqueConnection named(folder.file("x.sqlite"), "main");
    ASSERT_TRUE(named.GetSettings()->GetValue("27", value, 0, false));
    EXPECT_EQ(value, "main");
    EXPECT_THROW(IUniqueConnection(folder.file("x.sqlite"), "nowhere"),
                 TABLINK::CDatabaseException);

    // The embedded database's one schema is always there, so making it succeeds.
    IUniqueConnection created(folder.file("y.sqlite"), "main", TABLINK::OpenMode::Create);
    EXPECT_TRUE(TABLINK::DBConnectivity::createRepository(created.GetHandle()))
        << TABLINK::dblasterror(created.GetHandle());
}

TEST(Connection, EveryOperationRefusesANullHandle) {
    char buffer[257] = {};
    int number = 0;
    EXPECT_EQ(TABLINK::dbcallrequest(nullptr, "select 1"), 0);
    EXPECT_EQ(TABLINK::dbscanf(nullptr, nullptr, "%d", &number), 0);
    EXPECT_EQ(TABLINK::dbendrequest(nullptr), 0);
    EXPECT_EQ(TABLINK::dbgetconnectiontype(nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(TABLINK::dbgetrepositoryname(nullptr, buffer, nullptr, nullptr), 0);
    EXPECT_FALSE(TABLINK::DBConnectivity::callProc(nullptr, "X"));
    EXPECT_EQ(TABLINK::SQLExecuter::formatQuery(buffer, sizeof buffer, "x", nullptr), 0);
}

// The same operations against both servers.
class Connectivity : public TestSupport::OnBothServers {
protected:
    void SetUp() override {
        OnBothServers::SetUp();
        if (HasFatalFailure())
            return;
        connection_ = std::make_unique<IUniqueConnection>(uri_);
        handle_ = connection_->GetHandle();
    }

    std::unique_ptr<IUniqueConnection> connection_;
    void* handle_ = nullptr;
};

// The id, statement and cause of the row vault failure that `action` throws.
template <class Action> std::string rowVaultFailure(Action action) {
    try {
        action();
    } catch (const RowVault::CRowVaultException& failure) {
        return failureId(failure) + " QUERY=" + failureArgument(failure, "QUERY") +
               " CAUSE=" + failureArgument(failure, "CAUSE");
    }
    return "no failure";
}

// Rows of a table as the connection under test sees them.
int countThrough(void* handle, const std::string& table) {
    int count = -1;
    if (!TABLINK::dbcallrequest(handle, ("select count(*) from " + table).c_str()) ||
        !TABLINK::dbscanf(handle, nullptr, "%d", &count))
        ADD_FAILURE() << TABLINK::dblasterror(handle);
    TABLINK::dbendrequest(handle);
    return count;
}

TEST_P(Connectivity, RowsArriveInTheirColumnsWithNullsAsZeroAndEmptyAndBuffersCut) {
    database_->execute("CREATE TABLE t (n integer, s text, m integer, u text)");
    const std::string text = std::string(3000, 'a') + "\xc3\xa9" + std::string(3000, 'b');
    database_->execute("INSERT INTO t VALUES (-2147483648, 'one', NULL, NULL)");
    database_->execute("INSERT INTO t VALUES (1, '" + text + "', 2147483647, 'y')");
    ASSERT_EQ(TABLINK::dbcallrequest(handle_, "select n, s, m, u from t order by n"), 1)
        << TABLINK::dblasterror(handle_);
    int n = 7, m = 7;
    char s[1024 + 16], u[1024];
    std::strcpy(u, "stale");
    ASSERT_EQ(TABLINK::dbscanf(handle_, nullptr, "%d%s%d%s", &n, s, &m, u), 1);
    EXPECT_EQ(n, -2147483647 - 1);
    EXPECT_STREQ(s, "one");
    EXPECT_EQ(m, 0);
    EXPECT_STREQ(u, "");
    // A text longer than the buffer is cut at 1023 bytes, and nothing is written past it.
    std::memset(s, '#', sizeof s);
    ASSERT_EQ(TABLINK::dbscanf(handle_, nullptr, "%d%s%d%s", &n, s, &m, u), 1);
    EXPECT_EQ(std::strlen(s), 1023u);
    EXPECT_EQ(s[1024], '#');
    EXPECT_EQ(m, 2147483647);
    EXPECT_STREQ(u, "y");
    // Past the last row a request stays at its end: it never starts over.
    for (int again = 0; again < 2; ++again)
        EXPECT_EQ(TABLINK::dbscanf(handle_, nullptr, "%d%s%d%s", &n, s, &m, u), 0);
    EXPECT_EQ(TABLINK::dbendrequest(handle_), 1);
    EXPECT_EQ(TABLINK::dbscanf(handle_, nullptr, "%d", &n), 0) << "no request is open";

    // A string takes a text cut as the buffer cuts it and a null as empty, beside buffers.
    ASSERT_EQ(TABLINK::dbcallrequest(handle_, "select n, u, s, s from t order by n desc"), 1);
    ORLO::String whole, none = "stale";
    ASSERT_EQ(TABLINK::dbscanf(handle_, nullptr, "%d%S%S%s", &n, &none, &whole, s), 1);
    EXPECT_EQ(none, "y");
    EXPECT_EQ(whole, text.substr(0, 1023));
    ASSERT_EQ(TABLINK::dbscanf(handle_, nullptr, "%d%S%S%s", &n, &none, &whole, s), 1);
    EXPECT_EQ(none, "");
    EXPECT_EQ(whole, "one");
    EXPECT_EQ(TABLINK::dbendrequest(handle_), 1);

    // A format with another conversion fills nothing it cannot and says which format it was.
    ASSERT_EQ(TABLINK::dbcallrequest(handle_, "select n from t"), 1);
    EXPECT_EQ(TABLINK::dbscanf(handle_, nullptr, "%d%x", &n, &m), 0);
    EXPECT_NE(std::string(TABLINK::dblasterror(handle_)).find("'%d%x'"), std::string::npos);
    TABLINK::dbendrequest(handle_);
}

TEST_P(Connectivity, ARefusedStatementAnswersZeroWithTheServersReason) {
    EXPECT_EQ(TABLINK::dbcallrequest(handle_, "select * from NoSuchTable"), 0);
    EXPECT_NE(lastErrorInLowerCase(handle_).find("nosuchtable"), std::string::npos)
        << TABLINK::dblasterror(handle_);
    // One statement per request: a second one is not run behind the first.
    database_->execute("CREATE TABLE t (n integer)");
    EXPECT_EQ(TABLINK::dbcallrequest(handle_, "delete from t; drop table t"), 0);
    EXPECT_EQ(database_->rows("select count(*) from t"), std::vector<std::string>{"0"});
    // A statement without rows is done at once.
    EXPECT_EQ(TABLINK::dbcallrequest(handle_, "delete from t;\n\r\t "), 1);
    EXPECT_EQ(TABLINK::dbendrequest(handle_), 1);
    EXPECT_STREQ(TABLINK::dblasterror(handle_), "");
    // A query that fails on a later row is no success: where the rows come one at a time, the
    // end of the request answers the failure.
    const char* failsLater = "select abs(v) from (select 1 as v union all "
                             "select -9223372036854775807 - 1) as r";
    if (TABLINK::dbcallrequest(handle_, failsLater)) {
        int value = 0;
        while (TABLINK::dbscanf(handle_, nullptr, "%d", &value)) {
        }
        EXPECT_EQ(TABLINK::dbendrequest(handle_), 0);
    }
    EXPECT_STRNE(TABLINK::dblasterror(handle_), "");

    if (GetParam() != TestSupport::Backend::Postgres)
        return;
    // A connection the server ends is told in one line, which the message around it ends.
    int pid = 0;
    ASSERT_EQ(TABLINK::dbcallrequest(handle_, "select pg_backend_pid()"), 1);
    ASSERT_EQ(TABLINK::dbscanf(handle_, nullptr, "%d", &pid), 1);
    TABLINK::dbendrequest(handle_);
    database_->execute("select pg_terminate_backend(" + std::to_string(pid) + ")");
    EXPECT_EQ(TABLINK::dbcallrequest(handle_, "select 1"), 0);
    const std::string lost = TABLINK::dblasterror(handle_);
    EXPECT_NE(lost.find("server closed the connection"), std::string::npos) << lost;
    EXPECT_EQ(lost.find_first_of("\n\t"), std::string::npos) << lost;
    EXPECT_TRUE(lost.front() != ' ' && lost.back() != '.') << lost;
}

TEST_P(Connectivity, BulkRowsArriveExactlyInBlocks) {
    database_->execute("CREATE TABLE rows_in (n integer NOT NULL, s text, m integer)");
    std::unique_ptr<RowVault::IBlocInsert> inserter(RowVault::IBlocInsert::New(handle_));
    inserter->SetTable("rows_in");
    inserter->SetSchema("");
    inserter->SetBlockSize(1000);
    EXPECT_EQ(inserter->IsReady(), 0);
    inserter->Prepare();
    EXPECT_EQ(inserter->IsReady(), 1);
    inserter->Begin();
    // Texts that a row format could mistake for its separators, escapes or nulls.
    const std::vector<std::string> texts = {
        "tab\there", "line\nbreak\r", "back\\slash", "quote'\"", "\\N", "", "caf\xc3\xa9"};
    for (int n = 0; n < 2500; ++n) {
        const std::string& text = texts[size_t(n) % texts.size()];
        const bool nulls = n % 11 == 0;
        inserter->AddRow("%d%s%d", &n, nulls ? nullptr : text.c_str(), nulls ? nullptr : &n);
        if (n == 999) {
            EXPECT_EQ(countThrough(handle_, "rows_in"), 1000) << "a full block goes out at once";
        }
    }
    EXPECT_EQ(countThrough(handle_, "rows_in"), 2000);
    inserter->Flush();
    // Committed by then: the blocks of a load may share a transaction until the connection
    // does anything else.
    ASSERT_EQ(TABLINK::dbcommit(handle_), 1);
    const auto rows = database_->rows("select n, s, m from rows_in order by n");
    ASSERT_EQ(rows.size(), 2500u);
    for (int n : {0, 1, 2, 3, 4, 5, 6, 1234, 2499}) {
        const bool nulls = n % 11 == 0;
        const std::string expected =
            std::to_string(n) + "|" +
            (nulls ? "NULL|NULL" : texts[size_t(n) % texts.size()] + "|" + std::to_string(n));
        EXPECT_EQ(rows[size_t(n)], expected);
    }
}

TEST_P(Connectivity, ABlockIsWrittenWholeOrNotAtAll) {
    database_->execute("CREATE TABLE rows_in (n integer NOT NULL, s text NOT NULL)");
    std::unique_ptr<RowVault::IBlocInsert> inserter(RowVault::IBlocInsert::New(handle_));
    inserter->SetTable("rows_in");
    inserter->SetBlockSize(10);
    inserter->Prepare();
    inserter->Begin();
    for (int n = 0; n < 5; ++n)
        inserter->AddRow("%d%s", &n, "ok");
    const int last = 5;
    inserter->AddRow("%d%s", &last, static_cast<const char*>(nullptr));
    EXPECT_THAT(rowVaultFailure([&] { inserter->Flush(); }),
                MatchesRegex("QEL_DB_REQ_ERR QUERY=.*rows_in.* CAUSE=.+"));
    EXPECT_EQ(database_->rows("select count(*) from rows_in"), std::vector<std::string>{"0"});
}

TEST_P(Connectivity, InserterMisuseAndMissingTablesAreRowVaultFailures) {
    database_->execute("CREATE TABLE pair (a integer, b text)");
    std::unique_ptr<RowVault::IBlocInsert> inserter(RowVault::IBlocInsert::New(handle_));
    inserter->SetTable("pair");
    const int one = 1;
    EXPECT_THROW(inserter->AddRow("%d%s", &one, "x"), RowVault::CRowVaultException)
        << "rows before Prepare";
    inserter->Prepare();
    inserter->Begin();
    EXPECT_THAT(rowVaultFailure([&] { inserter->AddRow("%d", &one); }),
                HasSubstr("1 values for 2 columns"));
    EXPECT_THROW(inserter->AddRow("%d%x", &one, "x"), RowVault::CRowVaultException);
    inserter->Flush();
    EXPECT_EQ(database_->rows("select count(*) from pair"), std::vector<std::string>{"0"});

    // A table that goes after the inserter was prepared: its rows are refused, not lost.
    inserter->Begin();
    database_->execute("DROP TABLE pair");
    inserter->AddRow("%d%s", &one, "x");
    EXPECT_THROW(inserter->Flush(), RowVault::CRowVaultException);

    inserter->SetTable("absent");
    EXPECT_THAT(rowVaultFailure([&] { inserter->Prepare(); }),
                MatchesRegex("QEL_DB_REQ_ERR .* CAUSE=.*absent.*"));
}

TEST_P(Connectivity, AProcedureRunsAsOneTransaction) {
    database_->execute("CREATE TABLE log (n integer NOT NULL)");
    const std::string body = std::string("INSERT INTO ") + marker + "log VALUES (1);\n" +
                             "INSERT INTO " + marker + "log VALUES (2);\n";
    const std::string former = std::string("INSERT INTO ") + marker + "log VALUES (9);\n";
    ASSERT_TRUE(TABLINK::DBConnectivity::defineProc(handle_, "AZ_az_09", former.c_str()))
        << TABLINK::dblasterror(handle_);
    // Defined again: replaced, not refused, and the same body a third time changes nothing (on
    // the server, not even the catalogue's row: two set-ups at once would collide there).
    const auto catalogueRow = [&] {
        return GetParam() == Backend::Sqlite
                   ? database_->rows("select rowid, ProcBody from STORED_PROCEDURES where "
                                     "ProcName = 'AZ_az_09'")
                   : database_->rows("select xmin, prosrc from pg_proc where proname = 'az_az_09'");
    };
    ASSERT_TRUE(TABLINK::DBConnectivity::defineProc(handle_, "AZ_az_09", body.c_str()))
        << TABLINK::dblasterror(handle_);
    const std::vector<std::string> defined = catalogueRow();
    ASSERT_TRUE(TABLINK::DBConnectivity::defineProc(handle_, "AZ_az_09", body.c_str()))
        << TABLINK::dblasterror(handle_);
    EXPECT_EQ(catalogueRow(), defined);
    const std::string failing = std::string("INSERT INTO ") + marker + "log VALUES (3);\n" +
                                "INSERT INTO " + marker + "log VALUES (NULL);\n";
    ASSERT_TRUE(TABLINK::DBConnectivity::defineProc(handle_, "FAILS_HALF_WAY", failing.c_str()))
        << TABLINK::dblasterror(handle_);

    int result = -1;
    ASSERT_TRUE(TABLINK::DBConnectivity::callProc(handle_, "?AZ_az_09"))
        << TABLINK::dblasterror(handle_);
    ASSERT_TRUE(TABLINK::DBConnectivity::endProc(handle_, &result));
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(TABLINK::DBConnectivity::endProc(handle_, &result)) << "the call is closed";
    ASSERT_TRUE(TABLINK::DBConnectivity::callProc(handle_, "AZ_az_09"))
        << TABLINK::dblasterror(handle_);
    EXPECT_FALSE(TABLINK::DBConnectivity::callProc(handle_, "?FAILS_HALF_WAY"));
    EXPECT_NE(std::string(TABLINK::dblasterror(handle_)), "");
    EXPECT_FALSE(TABLINK::DBConnectivity::endProc(handle_, &result));
    EXPECT_EQ(database_->rows("select n from log order by n"),
              (std::vector<std::string>{"1", "1", "2", "2"}))
        << "the 3 of the failed call is undone with it";

    EXPECT_FALSE(TABLINK::DBConnectivity::callProc(handle_, "?NO_SUCH_PROCEDURE"));
    EXPECT_NE(lastErrorInLowerCase(handle_).find("no_such_procedure"), std::string::npos)
        << TABLINK::dblasterror(handle_);
    EXPECT_FALSE(TABLINK::DBConnectivity::callProc(handle_, "AZ_az_09(); DROP TABLE log"));
    EXPECT_FALSE(TABLINK::DBConnectivity::defineProc(handle_, "bad name", body.c_str()));
    EXPECT_FALSE(TABLINK::DBConnectivity::defineProc(nullptr, "AZ_az_09", body.c_str()));
    if (GetParam() == TestSupport::Backend::Sqlite) {
        // A body the database refuses to store is a failure with the database's reason.
        database_->execute("CREATE TRIGGER refuse BEFORE INSERT ON STORED_PROCEDURES"
                           " BEGIN SELECT RAISE(ABORT, 'no new procedures'); END");
        EXPECT_FALSE(TABLINK::DBConnectivity::defineProc(handle_, "NEW_ONE", body.c_str()));
        EXPECT_NE(std::string(TABLINK::dblasterror(handle_)).find("no new procedures"),
                  std::string::npos)
            << TABLINK::dblasterror(handle_);
        // Without the table of bodies no procedure runs, and none is taken for done.
        database_->execute("DROP TABLE STORED_PROCEDURES");
        EXPECT_FALSE(TABLINK::DBConnectivity::callProc(handle_, "AZ_az_09"));
        EXPECT_NE(lastErrorInLowerCase(handle_).find("stored_procedures"), std::string::npos)
            << TABLINK::dblasterror(handle_);
    } else {
        // A body cannot end the quoting around it and run statements of its own.
        const std::string escaping = std::string("NULL;\nEND $procedure_body$;\nDROP TABLE ") +
                                     marker + "log;\nDO $procedure_body$ BEGIN\n";
        EXPECT_FALSE(TABLINK::DBConnectivity::defineProc(handle_, "ESCAPES", escaping.c_str()));
        EXPECT_NE(std::string(TABLINK::dblasterror(handle_)).find("$procedure_body$"),
                  std::string::npos);
        EXPECT_EQ(database_->rows("select count(*) from log"), std::vector<std::string>{"4"});
    }
}

TEST_P(Connectivity, TheServerKindAndTheDefaultSchemaAreTheServers) {
    const bool embedded = GetParam() == Backend::Sqlite;
    EXPECT_EQ(TABLINK::dbgetconnectiontype(handle_, nullptr, nullptr), embedded ? 1 : 5);
    ORLO::String name;
    ASSERT_EQ(TABLINK::dbgetrepositoryname(handle_, name, nullptr, nullptr), 1);
    EXPECT_EQ(name, embedded ? "main" : "public");
    // Both run in autocommit: committing is allowed and changes nothing.
    EXPECT_EQ(TABLINK::dbcommit(handle_), 1);
}

// Runs one statement on its own connection, as another program would.
void runOn(void* handle, const std::string& statement) {
    ASSERT_EQ(TABLINK::dbcallrequest(handle, statement.c_str()), 1)
        << statement << ": " << TABLINK::dblasterror(handle);
    TABLINK::dbendrequest(handle);
}

TEST_P(Connectivity, AHeldReadSeesOneMomentOfTheTablesItNames) {
    const bool embedded = GetParam() == Backend::Sqlite;
    database_->execute("CREATE TABLE a (n integer); CREATE TABLE b (n integer);"
                       "INSERT INTO a VALUES (1); INSERT INTO b VALUES (1)");
    const std::string a = std::string(1, marker) + "a", b = std::string(1, marker) + "b";
    const char* tables[] = {a.c_str(), b.c_str()};
    ASSERT_EQ(TABLINK::dbbeginread(handle_, tables, 2), 1) << TABLINK::dblasterror(handle_);
    EXPECT_EQ(countThrough(handle_, "a"), 1);
    if (embedded) {
        // No other connection commits while the read is held.
        EXPECT_THROW(database_->execute("INSERT INTO b VALUES (2)"), std::runtime_error);
    } else {
        // Committed beside the read, and not seen by it; nor can a table that it names be
        // replaced before it is read.
        database_->execute("INSERT INTO b VALUES (2)");
        EXPECT_THROW(database_->execute("SET lock_timeout TO 100; DROP TABLE b"),
                     std::runtime_error);
    }
    EXPECT_EQ(countThrough(handle_, "b"), 1);
    EXPECT_EQ(TABLINK::dbendread(handle_), 1);
    if (embedded)
        database_->execute("INSERT INTO b VALUES (2)");
    EXPECT_EQ(countThrough(handle_, "b"), 2);

    // Inside the caller's own transaction there is nothing to hold, and nothing to end.
    runOn(handle_, "BEGIN");
    EXPECT_EQ(TABLINK::dbbeginread(handle_, tables, 2), 0);
    runOn(handle_, "INSERT INTO a VALUES (5)");
    TABLINK::dbendread(handle_);
    runOn(handle_, "ROLLBACK");
    EXPECT_EQ(countThrough(handle_, "a"), 1);
    if (!embedded) {
        // A table that is not there: the requests run on their own and tell the failure.
        const std::string missing = std::string(1, marker) + "nowhere";
        const char* absent[] = {a.c_str(), missing.c_str()};
        EXPECT_EQ(TABLINK::dbbeginread(handle_, absent, 2), 0);
        EXPECT_EQ(countThrough(handle_, "a"), 1);
    }
}

TEST_P(Connectivity, TheWriterLockKeepsOtherWritersWaitingAndNests) {
    IUniqueConnection other(uri_);
    // Waits of 100 ms: a writer that cannot get in fails instead of waiting for long.
    runOn(other.GetHandle(),
          GetParam() == Backend::Sqlite ? "PRAGMA busy_timeout = 100" : "SET lock_timeout TO 100");
    const auto otherGetsIn = [&] {
        if (!TABLINK::dblockwriters(other.GetHandle()))
            return false;
        EXPECT_EQ(TABLINK::dbunlockwriters(other.GetHandle()), 1);
        return true;
    };
    ASSERT_EQ(TABLINK::dblockwriters(handle_), 1) << TABLINK::dblasterror(handle_);
    ASSERT_EQ(TABLINK::dblockwriters(handle_), 1);
    EXPECT_EQ(TABLINK::dbunlockwriters(handle_), 1);
    EXPECT_FALSE(otherGetsIn()) << "the outer lock still holds";
    EXPECT_THAT(lastErrorInLowerCase(other.GetHandle()), HasSubstr("lock"));
    EXPECT_EQ(TABLINK::dbunlockwriters(handle_), 1);
    EXPECT_TRUE(otherGetsIn()) << TABLINK::dblasterror(other.GetHandle());
    EXPECT_EQ(TABLINK::dbunlockwriters(handle_), 1) << "one unlock too many changes nothing";
    EXPECT_TRUE(otherGetsIn());
    EXPECT_EQ(TABLINK::dblockwriters(nullptr), 0);
}

INSTANTIATE_ON_BOTH_SERVERS(Connectivity);

// A first transfer that fails removes the file it made; a writer that had opened the file
// meanwhile must not fill it unseen.
TEST(ConnectivityOnSqlite, AWriterWhoseFileWasTakenAwayWritesNothing) {
    TestSupport::TestDatabase database(Backend::Sqlite);
    ASSERT_TRUE(database.ready()) << database.problem();
    IUniqueConnection waiting(database.connectionString());
    ASSERT_EQ(unlink(database.connectionString().c_str()), 0);
    EXPECT_EQ(TABLINK::dblockwriters(waiting.GetHandle()), 0);
    EXPECT_THAT(TABLINK::dblasterror(waiting.GetHandle()), HasSubstr("removed or replaced"));
    // A file that holds something yet takes the lock, and refuses only the first write.
    TestSupport::TestDatabase filled(Backend::Sqlite);
    filled.execute("CREATE TABLE t (x INTEGER)");
    IUniqueConnection late(filled.connectionString());
    ASSERT_EQ(unlink(filled.connectionString().c_str()), 0);
    EXPECT_EQ(TABLINK::dblockwriters(late.GetHandle()), 0);
    EXPECT_THAT(TABLINK::dblasterror(late.GetHandle()), HasSubstr("removed or replaced"));
}

} // namespace
