/* icount: a qemu TCG plugin that counts the guest instructions a program
 * executes and the blocks qemu translated for it, and prints "icount: N
 * guest instructions" and "icount: M blocks translated" when it ends (a
 * block translated again, after a store into its page dropped it, counts
 * again: code that writes near itself shows here).
 *
 *   qemu-arm -plugin libqemu_icount.so[,ranges=FILE] program ...
 *
 * With ranges=FILE it also counts per group of address ranges. Each line
 * of FILE is "START END GROUP": a half-open range of guest addresses in
 * hexadecimal and the name of its group (no blanks); ranges must not
 * overlap, and a group may have many. At the end, after the two lines
 * above, one line per group in the order the file first names them:
 * "icount: N guest instructions in GROUP". An instruction outside every
 * range counts in no group. A file that cannot be read or has a bad line
 * stops qemu before the program starts, with the line's number.
 *
 * Each translated block adds its instruction count to one counter inline,
 * every time it runs, so the count is exact for a single-threaded guest;
 * with ranges, a block also adds, for each group some of its instructions
 * lie in, their number to that group's counter (a block that ends early,
 * at a fault, counts whole, as in the total). The plugin calls it uses are
 * declared here (plugin API version 1); qemu resolves them when it loads
 * the plugin. */
#include <inttypes.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef uint64_t qemu_plugin_id_t;
struct qemu_plugin_tb;
struct qemu_plugin_insn;
struct qemu_info_t;
enum qemu_plugin_op { QEMU_PLUGIN_INLINE_ADD_U64 };
typedef void (*qemu_plugin_vcpu_tb_trans_cb_t)(qemu_plugin_id_t id, struct qemu_plugin_tb* tb);
typedef void (*qemu_plugin_udata_cb_t)(qemu_plugin_id_t id, void* userdata);

void qemu_plugin_register_vcpu_tb_trans_cb(qemu_plugin_id_t id, qemu_plugin_vcpu_tb_trans_cb_t cb);
size_t qemu_plugin_tb_n_insns(const struct qemu_plugin_tb* tb);
struct qemu_plugin_insn* qemu_plugin_tb_get_insn(const struct qemu_plugin_tb* tb, size_t idx);
uint64_t qemu_plugin_insn_vaddr(const struct qemu_plugin_insn* insn);
void qemu_plugin_register_vcpu_tb_exec_inline(struct qemu_plugin_tb* tb, enum qemu_plugin_op op, void* ptr,
                                              uint64_t imm);
void qemu_plugin_register_atexit_cb(qemu_plugin_id_t id, qemu_plugin_udata_cb_t cb, void* userdata);
void qemu_plugin_outs(const char* string);

__attribute__((visibility("default"))) int qemu_plugin_version = 1;

enum { kMaxGroups = 4096, kMaxGroupName = 40, kMaxRanges = 1 << 20, kMaxBlockGroups = 4 };

struct range {
  uint64_t start, end;
  int group;
};

static uint64_t instructions;
static uint64_t blocks;
static uint64_t groupCounts[kMaxGroups];
static char groupNames[kMaxGroups][kMaxGroupName];
static int groupCount;
static struct range* ranges;
static size_t rangeCount;

/* The group of the instruction at address, or -1 (ranges sorted by start,
 * none overlapping). */
static int groupOf(uint64_t address) {
  size_t lo = 0, hi = rangeCount;
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    if (address < ranges[mid].start)
      hi = mid;
    else if (address >= ranges[mid].end)
      lo = mid + 1;
    else
      return ranges[mid].group;
  }
  return -1;
}

static void translated(qemu_plugin_id_t id, struct qemu_plugin_tb* tb) {
  (void)id;
  __atomic_fetch_add(&blocks, 1, __ATOMIC_RELAXED);
  const size_t n = qemu_plugin_tb_n_insns(tb);
  qemu_plugin_register_vcpu_tb_exec_inline(tb, QEMU_PLUGIN_INLINE_ADD_U64, &instructions, n);
  if (rangeCount == 0) return;
  /* The groups of the block's instructions, each with its number; a list
   * that fills up is registered and started again. */
  int groups[kMaxBlockGroups];
  uint64_t inGroup[kMaxBlockGroups];
  int distinct = 0;
  for (size_t i = 0; i <= n; ++i) {
    const int g = i < n ? groupOf(qemu_plugin_insn_vaddr(qemu_plugin_tb_get_insn(tb, i))) : -1;
    int k = 0;
    while (k < distinct && groups[k] != g) ++k;
    if (i == n || (g >= 0 && k == kMaxBlockGroups)) {
      for (k = 0; k < distinct; ++k)
        qemu_plugin_register_vcpu_tb_exec_inline(tb, QEMU_PLUGIN_INLINE_ADD_U64, &groupCounts[groups[k]],
                                                 inGroup[k]);
      distinct = 0;
      k = 0;
    }
    if (g < 0) continue;
    if (k == distinct) {
      groups[distinct] = g;
      inGroup[distinct++] = 0;
    }
    ++inGroup[k];
  }
}

static void finished(qemu_plugin_id_t id, void* userdata) {
  (void)id;
  (void)userdata;
  char line[128];
  snprintf(line, sizeof line, "icount: %" PRIu64 " guest instructions\n", instructions);
  qemu_plugin_outs(line);
  snprintf(line, sizeof line, "icount: %" PRIu64 " blocks translated\n", blocks);
  qemu_plugin_outs(line);
  for (int g = 0; g < groupCount; ++g) {
    snprintf(line, sizeof line, "icount: %" PRIu64 " guest instructions in %s\n", groupCounts[g],
             groupNames[g]);
    qemu_plugin_outs(line);
  }
}

/* Prints why the ranges file is refused (at line lineNumber, 0 for the
 * whole file); returns -1 for install's answer. */
static int refuse(const char* path, size_t lineNumber, const char* why) {
  char line[512];
  if (lineNumber == 0)
    snprintf(line, sizeof line, "icount: %s: %s\n", path, why);
  else
    snprintf(line, sizeof line, "icount: %s:%zu: %s\n", path, lineNumber, why);
  qemu_plugin_outs(line);
  /* The log may be a file qemu opens only later; standard error is there. */
  fputs(line, stderr);
  return -1;
}

static int byStart(const void* a, const void* b) {
  const struct range* x = a;
  const struct range* y = b;
  return x->start < y->start ? -1 : x->start > y->start;
}

/* Reads the ranges file: 0, or -1 after saying why. */
static int readRanges(const char* path) {
  FILE* f = fopen(path, "r");
  if (f == NULL) return refuse(path, 0, "cannot open the file");
  size_t capacity = 0;
  size_t lineNumber = 0;
  char text[256];
  int status = 0;
  while (status == 0 && fgets(text, sizeof text, f) != NULL) {
    ++lineNumber;
    if (strchr(text, '\n') == NULL && !feof(f)) {
      status = refuse(path, lineNumber, "line too long");
      break;
    }
    uint64_t start, end;
    char name[kMaxGroupName + 1];
    int used = 0;
    if (sscanf(text, "%" SCNx64 " %" SCNx64 " %40s %n", &start, &end, name, &used) != 3 ||
        text[used] != '\0') {
      status = refuse(path, lineNumber, "not \"START END GROUP\"");
      break;
    }
    if (strlen(name) >= kMaxGroupName) {
      status = refuse(path, lineNumber, "group name too long");
      break;
    }
    if (start >= end) {
      status = refuse(path, lineNumber, "empty range");
      break;
    }
    int g = 0;
    while (g < groupCount && strcmp(groupNames[g], name) != 0) ++g;
    if (g == groupCount) {
      if (groupCount == kMaxGroups) {
        status = refuse(path, lineNumber, "too many groups");
        break;
      }
      strcpy(groupNames[groupCount++], name);
    }
    if (rangeCount == capacity) {
      if (capacity == kMaxRanges) {
        status = refuse(path, lineNumber, "too many ranges");
        break;
      }
      capacity = capacity == 0 ? 1024 : 2 * capacity;
      struct range* larger = realloc(ranges, capacity * sizeof *ranges);
      if (larger == NULL) {
        status = refuse(path, lineNumber, "out of memory");
        break;
      }
      ranges = larger;
    }
    ranges[rangeCount++] = (struct range){start, end, g};
  }
  if (status == 0 && ferror(f)) status = refuse(path, lineNumber, "cannot read the file");
  fclose(f);
  if (status != 0) return status;
  qsort(ranges, rangeCount, sizeof *ranges, byStart);
  for (size_t i = 1; i < rangeCount; ++i)
    if (ranges[i].start < ranges[i - 1].end) {
      char why[96];
      snprintf(why, sizeof why, "ranges overlap at %" PRIx64, ranges[i].start);
      return refuse(path, 0, why);
    }
  return 0;
}

__attribute__((visibility("default"))) int qemu_plugin_install(qemu_plugin_id_t id,
                                                               const struct qemu_info_t* info, int argc,
                                                               char** argv) {
  (void)info;
  for (int i = 0; i < argc; ++i) {
    if (strncmp(argv[i], "ranges=", 7) != 0) {
      fprintf(stderr, "icount: unknown argument %s (only ranges=FILE)\n", argv[i]);
      return -1;
    }
    if (readRanges(argv[i] + 7) != 0) return -1;
  }
  qemu_plugin_register_vcpu_tb_trans_cb(id, translated);
  qemu_plugin_register_atexit_cb(id, finished, NULL);
  return 0;
}
