// The commit journal and recovery (see journal.h).
#include "storage/journal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "storage/ojmsfile.h"

namespace {

// The four bytes every journal starts with; load rejects a file whose first four bytes differ.
constexpr char kMagic[4] = {'O', 'J', 'N', 'L'};
constexpr char kDirectory[] = "gfs://java/";
constexpr char kJournalSuffix[] = ".jnl";
constexpr char kTempSuffix[] = ".tmp";
// The header is everything before the steps array. A journal on disk is this header followed by
// exactly stepCount steps, and the unused tail of the array is never written.
constexpr int32_t kHeadBytes = static_cast<int32_t>(offsetof(OjmsJournal, steps));
constexpr int32_t kStepBytes = static_cast<int32_t>(sizeof(OjmsJournalStep));

// With 3 steps the file is kHeadBytes + 3 * kStepBytes bytes long; load accepts only this exact
// length for the stepCount it reads.
int32_t journalBytes(uint32_t steps) { return kHeadBytes + static_cast<int32_t>(steps) * kStepBytes; }

void journalUri(int32_t id, char* uri) {
  std::snprintf(uri, kOjfsUriBytes, "%s%d%s", kDirectory, id, kJournalSuffix);
}

// Every URI a journal names lies in the gfs tree and is terminated inside
// its field.
bool gfsUri(const char* uri) {
  // This checks that the terminator lies within the field's kOjfsUriBytes before comparing the
  // prefix, so later string calls on a loaded name stay inside its field.
  return std::memchr(uri, '\0', kOjfsUriBytes) != nullptr && std::strncmp(uri, "gfs://", 6) == 0;
}

// Fails with OJMS_ERR_PARAMETER when the journal is full, when either name would not fit with its
// terminator, or when a name lies outside gfs. A delete's target, "", is not checked.
int32_t addStep(OjmsJournal* journal, uint32_t op, const char* from, const char* to) {
  if (journal->stepCount >= static_cast<uint32_t>(kOjmsJournalMaxSteps) ||
      std::strlen(from) >= kOjfsUriBytes || std::strlen(to) >= kOjfsUriBytes || !gfsUri(from) ||
      (op == OJMS_JOURNAL_RENAME && !gfsUri(to))) {
    return ojms_fail(OJMS_ERR_PARAMETER);
  }
  // stepCount grows only after every check has passed, so a rejected step leaves the journal as it
  // was.
  OjmsJournalStep& step = journal->steps[journal->stepCount++];
  // Zeroing the step leaves the bytes after each terminator as zero in the written journal.
  std::memset(&step, 0, sizeof step);
  step.op = op;
  std::strcpy(step.from, from);
  std::strcpy(step.to, to);
  return 0;
}

bool exists(const char* uri) { return ojms_fileSize(uri) >= 0; }

// The file steps; each is done already when its source is gone.
int32_t runFiles(const OjmsJournal& journal) {
  // Steps run in the order they were added. A step whose source is gone is skipped, so rerunning a
  // half-done journal repeats only the unfinished steps: after rename A to B and then a crash, A
  // is missing and the step is passed over.
  for (uint32_t i = 0; i < journal.stepCount; ++i) {
    const OjmsJournalStep& step = journal.steps[i];
    if (!exists(step.from)) continue;
    const int32_t result =
        step.op == OJMS_JOURNAL_RENAME ? ojfs_rename(step.from, step.to) : ojfs_delete(step.from);
    // Stops at the first failing step; the journal file stays, so a later recovery resumes from
    // here.
    if (result != 0) return ojms_fail(OJMS_ERR_FILE);
  }
  return 0;
}

// Applies the index record and the file steps in the journal's order. The journal file is deleted
// only after both succeed, so any failure leaves it for ojms_recoverStorage to run again.
int32_t run(const OjmsJournal& journal) {
  const int32_t id = static_cast<int32_t>(journal.id);
  if (journal.order == OJMS_JOURNAL_INDEX_FIRST) {
    if (ojms_applyIndexRecord(id, journal.indexHeader, journal.indexSlot) != 0) return -1;
    if (runFiles(journal) != 0) return -1;
  } else {
    if (runFiles(journal) != 0) return -1;
    if (ojms_applyIndexRecord(id, journal.indexHeader, journal.indexSlot) != 0) return -1;
  }
  char uri[kOjfsUriBytes];
  journalUri(id, uri);
  // Deleting the journal marks the commit finished; if that delete fails the result is -1 with
  // OJMS_ERR_FILE even though every step is done.
  return ojfs_delete(uri) == 0 ? 0 : ojms_fail(OJMS_ERR_FILE);
}

// Reads and checks the journal of a suite; false for a journal no commit
// could have written.
bool load(int32_t id, const char* uri, OjmsJournal* journal) {
  // The journal struct is filled in place from the file's raw bytes, at most its full size.
  auto* bytes = reinterpret_cast<uint8_t*>(journal);
  const int32_t length = ojms_readFileHead(uri, bytes, static_cast<int32_t>(sizeof *journal));
  // Rejects a short file, wrong magic, another suite's id, an unknown order, too many steps, or a
  // length other than the header plus stepCount steps. stepCount is bounded before journalBytes
  // uses it.
  if (length < kHeadBytes || std::memcmp(journal->magic, kMagic, sizeof kMagic) != 0 ||
      journal->id != static_cast<uint32_t>(id) ||
      (journal->order != OJMS_JOURNAL_FILES_FIRST && journal->order != OJMS_JOURNAL_INDEX_FIRST) ||
      journal->stepCount > static_cast<uint32_t>(kOjmsJournalMaxSteps) ||
      length != journalBytes(journal->stepCount)) {
    return false;
  }
  // Each step is held to the rules addStep applies, so run never sees an unterminated name or an
  // unknown op.
  for (uint32_t i = 0; i < journal->stepCount; ++i) {
    const OjmsJournalStep& step = journal->steps[i];
    if (!gfsUri(step.from) || std::memchr(step.to, '\0', sizeof step.to) == nullptr) return false;
    // Only a rename needs a gfs target; any op other than rename must be a delete.
    if (step.op == OJMS_JOURNAL_RENAME ? !gfsUri(step.to) : step.op != OJMS_JOURNAL_DELETE) return false;
  }
  return true;
}

bool endsWith(std::string_view text, const char* suffix) {
  const size_t n = std::strlen(suffix);
  return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

// The id of "gfs://java/<id>.jnl" (0 to 255), or -1.
int32_t journalId(const std::string& uri) {
  const std::string name = uri.substr(sizeof kDirectory - 1, uri.size() - (sizeof kDirectory - 1) - 4);
  if (name.empty() || name.size() > 3 || name.find_first_not_of("0123456789") != std::string::npos) return -1;
  const int32_t id = std::atoi(name.c_str());
  // The round trip rejects leading zeros: "012" parses to 12, which prints as "12", so each id
  // matches one name, the one journalUri writes.
  return id < kOjmsPhoneSuites && std::to_string(id) == name ? id : -1;
}

}  // namespace

OjmsJournalPtr ojms_beginJournal(int32_t id, OjmsJournalOrder order) {
  // An allocation failure gives null instead of throwing.
  OjmsJournalPtr journal(new (std::nothrow) OjmsJournal);
  if (journal == nullptr) return nullptr;
  // Only the header is zeroed; each step is zeroed when addStep fills it, and only stepCount steps
  // are ever written.
  std::memset(journal.get(), 0, kHeadBytes);
  std::memcpy(journal->magic, kMagic, sizeof kMagic);
  journal->id = static_cast<uint32_t>(id);
  journal->order = order;
  return journal;
}

int32_t ojms_journalRename(OjmsJournal* journal, const char* from, const char* to) {
  return addStep(journal, OJMS_JOURNAL_RENAME, from, to);
}

int32_t ojms_journalDelete(OjmsJournal* journal, const char* uri) {
  return addStep(journal, OJMS_JOURNAL_DELETE, uri, "");
}

// Captures the suite's index record into the journal, writes the journal, then runs it. -1 means
// the journal was not written; -2 means it is on disk but running failed, so recovery finishes it.
int32_t ojms_commitJournal(OjmsJournal* journal) {
  const int32_t id = static_cast<int32_t>(journal->id);
  if (id < 0 || id >= kOjmsPhoneSuites) return ojms_fail(OJMS_ERR_PARAMETER);
  if (ojms_captureIndexRecord(id, journal->indexHeader, journal->indexSlot) != 0) return -1;
  char uri[kOjfsUriBytes];
  journalUri(id, uri);
  // writeWholeFile makes the journal appear whole or not at all; once it exists, recovery will
  // carry it out.
  if (ojms_writeWholeFile(uri, reinterpret_cast<const uint8_t*>(journal), journalBytes(journal->stepCount)) !=
      0) {
    return -1;
  }
  return run(*journal) == 0 ? 0 : -2;
}

int32_t ojms_recoverStorage() {
  const int32_t dir = ojfs_opendir(kDirectory);
  if (dir < 0) return ojms_fail(OJMS_ERR_FILE);
  // Every start and install recovers, and mostly finds neither journals
  // nor temporaries: only their names are copied, and a journal's block is
  // taken only when there is one to load.
  std::vector<std::string> journals;
  std::vector<std::string> temporaries;
  for (const OjfsDirEntry* entry = ojfs_readdir(dir); entry != nullptr; entry = ojfs_readdir(dir)) {
    const std::string_view name = entry->name;
    // Directories and entries outside kDirectory are skipped; entry names are full URIs.
    if ((entry->flags & OJFS_FLAG_DIRECTORY) != 0 || name.compare(0, sizeof kDirectory - 1, kDirectory) != 0)
      continue;
    if (endsWith(name, kJournalSuffix)) journals.emplace_back(name);
    // "7.jnl.tmp", the temporary of a journal write, ends in ".tmp", not ".jnl", so it is treated
    // as a temporary.
    if (endsWith(name, kTempSuffix)) temporaries.emplace_back(name);
  }
  // The directory is closed before any file is renamed or deleted.
  ojfs_closedir(dir);
  // One block is reused for every journal; it is allocated only when at least one journal name was
  // found.
  OjmsJournalPtr journal(journals.empty() ? nullptr : new (std::nothrow) OjmsJournal);
  if (!journals.empty() && journal == nullptr) return ojms_fail(OJMS_ERR_FILE);
  int32_t result = 0;
  for (const std::string& uri : journals) {
    const int32_t id = journalId(uri);
    // A name with a bad id, or contents that fail load, is deleted, and the result of that delete
    // is ignored.
    if (id < 0 || !load(id, uri.c_str(), journal.get())) {
      // Not a journal of ours: nothing to finish.
      ojfs_delete(uri.c_str());
    } else if (run(*journal) != 0) {
      // A failed run sets -1 but the remaining journals are still tried.
      result = -1;
    }
  }
  // The temporaries a finished journal named are renamed by now; the rest
  // are strays. An unfinished journal keeps them all.
  if (result != 0) return -1;
  for (const std::string& uri : temporaries) {
    // The existence check skips temporaries that a journal run above has already renamed. Each
    // failed delete sets the result, but the loop goes on.
    if (exists(uri.c_str()) && ojfs_delete(uri.c_str()) != 0) result = ojms_fail(OJMS_ERR_FILE);
  }
  return result;
}
