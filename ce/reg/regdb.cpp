// The registry database (see regdb.h).
#include "ce/reg/regdb.h"

#include <unistd.h>

#include <mutex>
#include <vector>

#include "ce/base/lasterror.h"
#include "ce/fs/pathmap.h"

namespace {

std::mutex gLock;
sqlite3* gDb = nullptr;  // guarded by gLock
pid_t gOwner = 0;        // the process that opened gDb

// The statements prepared on gDb, kept for the connection's life: a call
// reuses a statement of the same text that no caller holds instead of
// parsing it again. Guarded by gLock (statements are made in bodies run
// under it; never destroyed, as the connection is not: a thread may still
// use the registry while the process exits).
struct CachedStatement {
  std::string sql;
  sqlite3_stmt* statement;
  bool held;
};
std::vector<CachedStatement>& gStatements = *new std::vector<CachedStatement>;

// Finalises the cached statements of gDb (before it is closed).
void lFinalizeCached() {
  for (const CachedStatement& cached : gStatements) sqlite3_finalize(cached.statement);
  gStatements.clear();
}

constexpr int kBusyTimeoutMs = 5000;
constexpr int kBusyStepMs = 2;

bool lBusy(int rc) { return (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED; }

// Runs step until it is not refused as busy or the busy time-out has passed.
// SQLite's own busy handler does not cover every case (a connection that
// opens while another runs WAL recovery, a read that meets a checkpoint).
template <typename Step>
int lRetry(Step step) {
  int rc = step();
  for (int waited = 0; lBusy(rc) && waited < kBusyTimeoutMs; waited += kBusyStepMs) {
    sqlite3_sleep(kBusyStepMs);
    rc = step();
  }
  return rc;
}

int lExec(sqlite3* db, const char* sql) {
  return lRetry([db, sql] { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); });
}

const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS regkeys(id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER NOT NULL,"
    " name TEXT NOT NULL COLLATE NOCASE, UNIQUE(parent, name));"
    "CREATE TABLE IF NOT EXISTS regvalues(key INTEGER NOT NULL, name TEXT NOT NULL COLLATE NOCASE,"
    " type INTEGER NOT NULL, data BLOB, PRIMARY KEY(key, name));";

// Whether the database already holds what lCreateSchema writes: both tables
// and every root key's row. A process that finds them opens without a write
// transaction (which would queue behind every other writer of the device).
bool lSchemaPresent(sqlite3* db) {
  RegStatement values(db, "SELECT 1 FROM regvalues LIMIT 0");
  if (values.step() != SQLITE_DONE) return false;
  for (const RegRoot& root : kRegRoots) {
    RegStatement row(db, "SELECT 1 FROM regkeys WHERE id = ? AND parent = 0 AND name = ?");
    if (row.bind(1, root.id).bind(2, root.name).step() != SQLITE_ROW) return false;
  }
  return true;
}

int lCreateSchema(sqlite3* db) {
  int rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
  for (const RegRoot& root : kRegRoots) {
    if (rc != SQLITE_OK) break;
    RegStatement insert(db, "INSERT OR IGNORE INTO regkeys(id, parent, name) VALUES(?, 0, ?)");
    rc = insert.bind(1, root.id).bind(2, root.name).step();
    rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
  }
  return rc;
}

// SQLite's process-wide memory settings, made before its first use: no
// lookaside slots and no bulk page-cache block for a connection. Both are
// written in full when a connection opens, which touches some 30 pages of
// fresh memory a registry lookup never needs; SQLite then takes each page
// and object from the heap when it first needs it. A call after SQLite has
// started (a forked child) is refused by SQLite and changes nothing.
void lConfigureOnce() {
  static bool configured = false;
  if (configured) return;
  configured = true;
  sqlite3_config(SQLITE_CONFIG_LOOKASIDE, 0, 0);
  sqlite3_config(SQLITE_CONFIG_PAGECACHE, static_cast<void*>(nullptr), 0, 0);
}

LONG lOpen() {
  if (gDb != nullptr && gOwner == getpid()) return ERROR_SUCCESS;
  gDb = nullptr;        // a connection inherited through fork is abandoned, never used
  gStatements.clear();  // and so are its statements
  std::string root;
  if (!vsCeFs_deviceRoot(&root)) return ERROR_PATH_NOT_FOUND;
  lConfigureOnce();
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2((root + "/.ce/registry.db").c_str(), &db,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_busy_timeout(db, kBusyTimeoutMs);
  if (rc == SQLITE_OK) rc = lExec(db, "PRAGMA journal_mode=WAL");
  const bool present = rc == SQLITE_OK && lSchemaPresent(db);
  if (rc == SQLITE_OK && !present) rc = lExec(db, "BEGIN IMMEDIATE");
  if (rc == SQLITE_OK && !present) {
    rc = lCreateSchema(db);
    const int end = lExec(db, rc == SQLITE_OK ? "COMMIT" : "ROLLBACK");
    if (rc == SQLITE_OK) rc = end;
  }
  if (rc != SQLITE_OK) {
    const LONG error = rc == SQLITE_CANTOPEN ? ERROR_PATH_NOT_FOUND : vsCeReg_error(rc);
    sqlite3_close(db);
    return error;
  }
  gDb = db;
  gOwner = getpid();
  return ERROR_SUCCESS;
}

}  // namespace

LONG vsCeReg_error(int sqliteCode) {
  switch (sqliteCode & 0xFF) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_ERROR:  // a database whose tables are missing or damaged
      return ERROR_BADDB;
    default:
      return ERROR_GEN_FAILURE;
  }
}

LONG vsCeReg_runBody(bool write, RegBody body, void* context) {
  std::lock_guard<std::mutex> guard(gLock);
  const LONG opened = lOpen();
  if (opened != ERROR_SUCCESS) return opened;
  if (!write) return body(gDb, context);
  const int rc = lExec(gDb, "BEGIN IMMEDIATE");
  if (rc != SQLITE_OK) return vsCeReg_error(rc);
  LONG result = body(gDb, context);
  if (result == ERROR_SUCCESS) {
    const int end = lExec(gDb, "COMMIT");
    if (end != SQLITE_OK) {
      sqlite3_exec(gDb, "ROLLBACK", nullptr, nullptr, nullptr);
      result = vsCeReg_error(end);
    }
  } else {
    sqlite3_exec(gDb, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  return result;
}

void vsCeReg_reset() {
  std::lock_guard<std::mutex> guard(gLock);
  if (gDb != nullptr && gOwner == getpid()) {
    lFinalizeCached();
    sqlite3_close(gDb);
  }
  gStatements.clear();
  gDb = nullptr;
}

RegStatement::RegStatement(sqlite3* db, const char* sql) {
  // Only the process's connection keeps statements: a body runs on gDb once
  // lOpen has made it this process's (the schema is written before that).
  cached_ = db != nullptr && db == gDb;
  if (cached_) {
    for (CachedStatement& entry : gStatements) {
      if (!entry.held && entry.sql == sql) {
        entry.held = true;
        statement_ = entry.statement;
        return;
      }
    }
  }
  const unsigned flags = cached_ ? SQLITE_PREPARE_PERSISTENT : 0;
  if (lRetry([&] { return sqlite3_prepare_v3(db, sql, -1, flags, &statement_, nullptr); }) != SQLITE_OK) {
    statement_ = nullptr;
    cached_ = false;
    return;
  }
  if (cached_) gStatements.push_back({sql, statement_, true});
}

RegStatement::~RegStatement() {
  if (!cached_) {
    sqlite3_finalize(statement_);
    return;
  }
  // Back to its unstepped, unbound state: the reset also ends the read it
  // may have left open, as the finalisation did.
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
  for (CachedStatement& entry : gStatements) {
    if (entry.statement == statement_) entry.held = false;
  }
}

RegStatement& RegStatement::bind(int index, int64_t value) {
  sqlite3_bind_int64(statement_, index, value);
  return *this;
}

RegStatement& RegStatement::bind(int index, const std::string& text) {
  sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  return *this;
}

RegStatement& RegStatement::bindBlob(int index, const void* data, int size) {
  sqlite3_bind_blob(statement_, index, size == 0 ? "" : data, size, SQLITE_TRANSIENT);
  return *this;
}

int RegStatement::step() {
  if (statement_ == nullptr) return SQLITE_CORRUPT;
  return lRetry([this] {
    const int rc = sqlite3_step(statement_);
    if (lBusy(rc)) sqlite3_reset(statement_);
    return rc;
  });
}

int64_t RegStatement::integer(int column) { return sqlite3_column_int64(statement_, column); }

std::string RegStatement::text(int column) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  return p == nullptr ? std::string()
                      : std::string(p, static_cast<size_t>(sqlite3_column_bytes(statement_, column)));
}

const void* RegStatement::blob(int column) { return sqlite3_column_blob(statement_, column); }

int RegStatement::bytes(int column) { return sqlite3_column_bytes(statement_, column); }
