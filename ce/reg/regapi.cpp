// Registry calls (see regapi.h).
#include "ce/reg/regapi.h"

#include <cstring>
#include <string>
#include <vector>

#include "ce/base/codepage.h"
#include "ce/base/lasterror.h"
#include "ce/reg/regdb.h"

namespace {

constexpr uint32_t kKeyMagic = 0x5245474Bu;  // "REGK"

// A handle made by lNewHandle points at one of these. magic tells such an object apart from a root
// handle or a stray pointer before id, the regkeys row, is read.
struct KeyObject {
  uint32_t magic;
  int64_t id;
};

// The regkeys row of a root key (see regdb.h), 0 for other handles.
int64_t lRootId(HKEY key) {
  // Root handles are the fixed values in kRegRoots, not objects, so they are matched by value.
  // lHandleId and RegCloseKey both test this first, before reading the handle as a KeyObject
  // pointer.
  for (const RegRoot& root : kRegRoots)
    if (reinterpret_cast<uintptr_t>(key) == root.handle)
      return root.id;
  return 0;
}

// The key id behind a handle: a root, or an opened key; 0 when invalid.
int64_t lHandleId(HKEY key) {
  if (const int64_t root = lRootId(key))
    return root;
  // Anything that is not a root is read as a KeyObject. A null handle, or one without kKeyMagic,
  // yields 0, which every caller turns into ERROR_INVALID_HANDLE.
  auto* object = reinterpret_cast<KeyObject*>(key);
  if (object == nullptr || object->magic != kKeyMagic)
    return 0;
  return object->id;
}

std::string lUtf8(const WCHAR* text) {
  if (text == nullptr)
    return std::string();
  // With a length of -1 the text is read up to its terminator, and n counts that terminator. The
  // second call fills the buffer and resize drops the terminator again. For u"Name", n is 5 and
  // the result is the 4 bytes Name. A null name, or a count of 0, gives the empty string.
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n > 0 ? n : 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
  out.resize(out.size() - 1);
  return out;
}

std::u16string lUtf16(const std::string& text) {
  // Converts exactly text.size() bytes with no terminator, so n is the unit count of the name
  // itself. For example, 255 copies of é are 510 UTF-8 bytes but 255 units.
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::u16string out(static_cast<size_t>(n), u'\0');
  if (n > 0)
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

std::vector<std::string> lComponents(const WCHAR* subKey) {
  std::vector<std::string> parts;
  const std::string path = lUtf8(subKey);
  size_t start = 0;
  // Splits at each backslash and drops empty segments. A doubled or trailing backslash therefore
  // adds nothing, and a null or empty path gives no parts at all. Running while start <= size also
  // takes the last segment, which has no backslash after it.
  while (start <= path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string::npos)
      end = path.size();
    if (end > start)
      parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// Measures UTF-16 units, not UTF-8 bytes, against kRegMaxNameUnits, so the limit matches the name
// buffers that RegEnumKeyExW and RegEnumValueW fill.
bool lNameFits(const std::string& name) { return lUtf16(name).size() <= kRegMaxNameUnits; }

// ERROR_SUCCESS when the key row exists, ERROR_KEY_DELETED when not.
LONG lExists(sqlite3* db, int64_t id) {
  // Each call body starts with this check on its handle's key. The handle may outlive its key,
  // deleted by this or another process, and because ids are not reused the row never comes back.
  RegStatement query(db, "SELECT 1 FROM regkeys WHERE id = ?");
  const int rc = query.bind(1, id).step();
  if (rc == SQLITE_ROW)
    return ERROR_SUCCESS;
  // SQLITE_DONE means no row, so the key is gone; any other code is a database failure.
  return rc == SQLITE_DONE ? ERROR_KEY_DELETED : vsCeReg_error(rc);
}

// Finds the child of parent named name: its id, 0 when missing, -1 on error.
int64_t lChild(sqlite3* db, int64_t parent, const std::string& name, LONG* error) {
  // name compares with the column's NOCASE collation, so software finds Software, and
  // UNIQUE(parent, name) allows at most one match.
  RegStatement query(db, "SELECT id FROM regkeys WHERE parent = ? AND name = ?");
  const int rc = query.bind(1, parent).bind(2, name).step();
  if (rc == SQLITE_ROW)
    return query.integer(0);
  if (rc != SQLITE_DONE) {
    *error = vsCeReg_error(rc);
    // Returns -1 rather than 0 so that callers can tell a failure, whose code is in *error, from a
    // missing child.
    return -1;
  }
  return 0;
}

// The object stays on the heap until RegCloseKey deletes it. Each successful open or create makes
// a new one, even for a key that already has a handle.
HKEY lNewHandle(int64_t id) { return reinterpret_cast<HKEY>(new KeyObject{kKeyMagic, id}); }

LONG lInvalid(HKEY key) { return lHandleId(key) == 0 ? ERROR_INVALID_HANDLE : ERROR_SUCCESS; }

}  // namespace

LONG RegOpenKeyExW(HKEY key, const WCHAR* subKey, DWORD, REGSAM, HKEY* result) {
  // A bad handle is reported before result is checked, so a bad handle with a null result gives
  // ERROR_INVALID_HANDLE.
  const int64_t start = lHandleId(key);
  if (start == 0 || result == nullptr)
    return start == 0 ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER;
  // An empty path leaves id at start, so the call opens a second handle to the key itself.
  const std::vector<std::string> parts = lComponents(subKey);
  int64_t id = start;
  // A read, run without a transaction. id is captured by reference, so the walk's last id is what
  // the new handle gets. result is written only on success.
  const LONG status = vsCeReg_run(false, [&](sqlite3* db) -> LONG {
    LONG error = lExists(db, start);
    if (error != ERROR_SUCCESS)
      return error;
    for (const std::string& part : parts) {
      id = lChild(db, id, part, &error);
      if (id <= 0)
        return id < 0 ? error : ERROR_FILE_NOT_FOUND;
    }
    return ERROR_SUCCESS;
  });
  if (status == ERROR_SUCCESS)
    *result = lNewHandle(id);
  return status;
}

LONG RegCreateKeyExW(HKEY key, const WCHAR* subKey, DWORD, WCHAR*, DWORD, REGSAM, SECURITY_ATTRIBUTES*,
                     HKEY* result, DWORD* disposition) {
  const int64_t start = lHandleId(key);
  if (start == 0 || result == nullptr)
    return start == 0 ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER;
  // Every segment is measured before the transaction starts, so a path with one over-long segment,
  // even in the middle, creates none of its keys.
  const std::vector<std::string> parts = lComponents(subKey);
  for (const std::string& part : parts)
    if (!lNameFits(part))
      return ERROR_INVALID_PARAMETER;
  int64_t id = start;
  bool created = false;
  // A write transaction. If an insert fails part-way, the rollback in vsCeReg_run also undoes the
  // segments this call already inserted.
  const LONG status = vsCeReg_run(true, [&](sqlite3* db) -> LONG {
    LONG error = lExists(db, start);
    if (error != ERROR_SUCCESS)
      return error;
    for (const std::string& part : parts) {
      const int64_t child = lChild(db, id, part, &error);
      if (child < 0)
        return error;
      // Existing segments are walked through; only missing ones are inserted, each under the one
      // before it.
      if (child > 0) {
        id = child;
        continue;
      }
      RegStatement insert(db, "INSERT INTO regkeys(parent, name) VALUES(?, ?)");
      const int rc = insert.bind(1, id).bind(2, part).step();
      if (rc != SQLITE_DONE)
        return vsCeReg_error(rc);
      // The new row's AUTOINCREMENT id becomes the parent of the next segment.
      id = sqlite3_last_insert_rowid(db);
      // Set when any segment is new, so REG_CREATED_NEW_KEY is reported even if only the last
      // segment was missing.
      created = true;
    }
    return ERROR_SUCCESS;
  });
  if (status != ERROR_SUCCESS)
    return status;
  *result = lNewHandle(id);
  if (disposition != nullptr)
    *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return ERROR_SUCCESS;
}

LONG RegQueryValueExW(HKEY key, const WCHAR* name, DWORD*, DWORD* type, BYTE* data, DWORD* size) {
  const int64_t id = lHandleId(key);
  if (id == 0)
    return ERROR_INVALID_HANDLE;
  // A data buffer needs its size; a size alone asks only for the length.
  if (data != nullptr && size == nullptr)
    return ERROR_INVALID_PARAMETER;
  const std::string valueName = lUtf8(name);
  return vsCeReg_run(false, [&](sqlite3* db) -> LONG {
    const LONG error = lExists(db, id);
    if (error != ERROR_SUCCESS)
      return error;
    RegStatement query(db, "SELECT type, data FROM regvalues WHERE key = ? AND name = ?");
    const int rc = query.bind(1, id).bind(2, valueName).step();
    if (rc == SQLITE_DONE)
      return ERROR_FILE_NOT_FOUND;
    if (rc != SQLITE_ROW)
      return vsCeReg_error(rc);
    const DWORD bytes = static_cast<DWORD>(query.bytes(1));
    if (type != nullptr)
      *type = static_cast<DWORD>(query.integer(0));
    if (size == nullptr)
      return ERROR_SUCCESS;
    // *size is in-out: it brings the room in data and goes back as the stored length, so a caller
    // with too small a buffer still learns the size needed. For example, value stored as REG_SZ is
    // 12 bytes; with room 4 the call sets *size to 12 and returns ERROR_MORE_DATA, with data
    // untouched.
    const DWORD room = *size;
    *size = bytes;
    if (data == nullptr)
      return ERROR_SUCCESS;
    if (room < bytes)
      return ERROR_MORE_DATA;
    if (bytes > 0)
      std::memcpy(data, query.blob(1), bytes);
    return ERROR_SUCCESS;
  });
}

LONG RegSetValueExW(HKEY key, const WCHAR* name, DWORD, DWORD type, const BYTE* data, DWORD size) {
  const int64_t id = lHandleId(key);
  if (id == 0)
    return ERROR_INVALID_HANDLE;
  // A size over 0x7FFFFFFF is refused because bindBlob takes it as an int. A REG_DWORD must be
  // exactly 4 bytes.
  if ((data == nullptr && size > 0) || size > 0x7FFFFFFF || (type == REG_DWORD && size != 4))
    return ERROR_INVALID_PARAMETER;
  const std::string valueName = lUtf8(name);
  // The name is checked in units before the transaction starts, so a refused name writes nothing.
  if (!lNameFits(valueName))
    return ERROR_INVALID_PARAMETER;
  return vsCeReg_run(true, [&](sqlite3* db) -> LONG {
    const LONG error = lExists(db, id);
    if (error != ERROR_SUCCESS)
      return error;
    // (key, name) is the primary key, so writing the same name again in any ASCII case replaces
    // the row. The new row gets a new rowid, which moves the value to the end of RegEnumValueW's
    // order, and it keeps the new spelling.
    RegStatement upsert(db, "INSERT OR REPLACE INTO regvalues(key, name, type, data) VALUES(?, ?, ?, ?)");
    const int rc = upsert.bind(1, id).bind(2, valueName).bind(3, type).bindBlob(4, data, static_cast<int>(size)).step();
    return rc == SQLITE_DONE ? ERROR_SUCCESS : vsCeReg_error(rc);
  });
}

LONG RegDeleteValueW(HKEY key, const WCHAR* name) {
  const int64_t id = lHandleId(key);
  if (id == 0)
    return ERROR_INVALID_HANDLE;
  const std::string valueName = lUtf8(name);
  return vsCeReg_run(true, [&](sqlite3* db) -> LONG {
    const LONG error = lExists(db, id);
    if (error != ERROR_SUCCESS)
      return error;
    RegStatement remove(db, "DELETE FROM regvalues WHERE key = ? AND name = ?");
    const int rc = remove.bind(1, id).bind(2, valueName).step();
    if (rc != SQLITE_DONE)
      return vsCeReg_error(rc);
    // sqlite3_changes counts the rows this DELETE removed; none means the value did not exist.
    return sqlite3_changes(db) > 0 ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  });
}

LONG RegDeleteKeyW(HKEY key, const WCHAR* subKey) {
  const int64_t start = lHandleId(key);
  if (start == 0)
    return ERROR_INVALID_HANDLE;
  const std::vector<std::string> parts = lComponents(subKey);
  // An empty path is refused, so neither a root key nor the handle's own key can be deleted
  // through this call.
  if (parts.empty())
    return ERROR_INVALID_PARAMETER;
  return vsCeReg_run(true, [&](sqlite3* db) -> LONG {
    LONG error = lExists(db, start);
    if (error != ERROR_SUCCESS)
      return error;
    int64_t id = start;
    for (const std::string& part : parts) {
      id = lChild(db, id, part, &error);
      if (id <= 0)
        return id < 0 ? error : ERROR_FILE_NOT_FOUND;
    }
    // Both statements collect the key and all its descendants by the same recursive walk over
    // parent links. Values go first, while the key rows the walk follows still exist. Both run in
    // the one write transaction, so a failure removes nothing.
    static const char* const kSteps[] = {
        "WITH RECURSIVE tree(id) AS (SELECT ? UNION ALL SELECT regkeys.id FROM regkeys JOIN tree"
        " ON regkeys.parent = tree.id) DELETE FROM regvalues WHERE key IN tree",
        "WITH RECURSIVE tree(id) AS (SELECT ? UNION ALL SELECT regkeys.id FROM regkeys JOIN tree"
        " ON regkeys.parent = tree.id) DELETE FROM regkeys WHERE id IN tree",
    };
    for (const char* sql : kSteps) {
      RegStatement remove(db, sql);
      const int rc = remove.bind(1, id).step();
      if (rc != SQLITE_DONE)
        return vsCeReg_error(rc);
    }
    return ERROR_SUCCESS;
  });
}

namespace {

// Copies name into out (units, with room for the terminator); ERROR_MORE_DATA
// when it does not fit.
LONG lPutName(const std::string& name, WCHAR* out, DWORD* units) {
  // *units is in-out: it brings the buffer size in units counting the terminator, and goes back as
  // the name's length without it. A 4-unit name needs 5; with 2, the call returns ERROR_MORE_DATA
  // and leaves *units unchanged.
  const std::u16string wide = lUtf16(name);
  if (out == nullptr || units == nullptr)
    return ERROR_INVALID_PARAMETER;
  if (wide.size() + 1 > *units)
    return ERROR_MORE_DATA;
  std::memcpy(out, wide.data(), wide.size() * sizeof(WCHAR));
  out[wide.size()] = 0;
  *units = static_cast<DWORD>(wide.size());
  return ERROR_SUCCESS;
}

}  // namespace

LONG RegEnumKeyExW(HKEY key, DWORD index, WCHAR* name, DWORD* nameUnits, DWORD*, WCHAR* keyClass,
                   DWORD* classUnits, FILETIME* lastWrite) {
  const int64_t id = lHandleId(key);
  if (id == 0)
    return ERROR_INVALID_HANDLE;
  return vsCeReg_run(false, [&](sqlite3* db) -> LONG {
    const LONG error = lExists(db, id);
    if (error != ERROR_SUCCESS)
      return error;
    // Sub-keys come in id order, which is creation order, and index picks one by OFFSET. Each call
    // runs its own query, so keys added or deleted between calls shift the indexes.
    RegStatement query(db, "SELECT name FROM regkeys WHERE parent = ? ORDER BY id LIMIT 1 OFFSET ?");
    const int rc = query.bind(1, id).bind(2, index).step();
    if (rc == SQLITE_DONE)
      return ERROR_NO_MORE_ITEMS;
    if (rc != SQLITE_ROW)
      return vsCeReg_error(rc);
    // No class and no write time are stored: a given class buffer gets an empty string and the
    // time is zero.
    if (keyClass != nullptr && classUnits != nullptr && *classUnits > 0) {
      keyClass[0] = 0;
      *classUnits = 0;
    }
    if (lastWrite != nullptr)
      *lastWrite = FILETIME{0, 0};
    return lPutName(query.text(0), name, nameUnits);
  });
}

LONG RegEnumValueW(HKEY key, DWORD index, WCHAR* name, DWORD* nameUnits, DWORD*, DWORD* type, BYTE* data,
                   DWORD* size) {
  const int64_t id = lHandleId(key);
  if (id == 0)
    return ERROR_INVALID_HANDLE;
  if (data != nullptr && size == nullptr)
    return ERROR_INVALID_PARAMETER;
  return vsCeReg_run(false, [&](sqlite3* db) -> LONG {
    const LONG error = lExists(db, id);
    if (error != ERROR_SUCCESS)
      return error;
    // Values come in rowid order, which is the order they were last written; index picks one by
    // OFFSET.
    RegStatement query(db, "SELECT name, type, data FROM regvalues WHERE key = ? ORDER BY rowid LIMIT 1 OFFSET ?");
    const int rc = query.bind(1, id).bind(2, index).step();
    if (rc == SQLITE_DONE)
      return ERROR_NO_MORE_ITEMS;
    if (rc != SQLITE_ROW)
      return vsCeReg_error(rc);
    // The name is placed first, so if its buffer is too small the call returns ERROR_MORE_DATA
    // before type or data are touched.
    const LONG named = lPutName(query.text(0), name, nameUnits);
    if (named != ERROR_SUCCESS)
      return named;
    if (type != nullptr)
      *type = static_cast<DWORD>(query.integer(1));
    if (size == nullptr)
      return ERROR_SUCCESS;
    const DWORD bytes = static_cast<DWORD>(query.bytes(2));
    const DWORD room = *size;
    *size = bytes;
    if (data == nullptr)
      return ERROR_SUCCESS;
    if (room < bytes)
      return ERROR_MORE_DATA;
    if (bytes > 0)
      std::memcpy(data, query.blob(2), bytes);
    return ERROR_SUCCESS;
  });
}

LONG RegCloseKey(HKEY key) {
  // Root handles are not objects, so closing one does nothing and succeeds.
  if (lRootId(key) != 0)
    return ERROR_SUCCESS;
  auto* object = reinterpret_cast<KeyObject*>(key);
  if (object == nullptr || object->magic != kKeyMagic)
    return ERROR_INVALID_HANDLE;
  object->magic = 0;
  delete object;
  return ERROR_SUCCESS;
}

LONG RegFlushKey(HKEY key) {
  if (lInvalid(key) != ERROR_SUCCESS)
    return ERROR_INVALID_HANDLE;
  // Every write is committed when its call returns.
  return ERROR_SUCCESS;
}
