// Attributes of the running application (see app_property.h).
//
// The JAR's directory and manifest and the JAD are read, parsed and merged
// once per launch record and mode: the result's attributes are kept in
// host memory, in their order, and later look-ups of the same record search
// them (the first attribute whose key matches, as the descriptor's own
// search). A look-up that cannot have its descriptors keeps nothing, so
// the next one tries again. The copy is good while the record's generation
// (reset with the VM variables, counted up by each filling) stays.
#include "vm/services/lifecycle/app_property.h"

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "ce/substrate/vm_sections.h"

#include "vm/core/natives/char_conv.h"
#include "vm/services/descriptor/descriptor.h"
#include "vm/services/descriptor/descriptor_env.h"
#include "vm/services/descriptor/descriptor_parser.h"
#include "vm/services/lifecycle/launch_record.h"
#include "vm/services/memory/memory_service.h"

namespace {

constexpr int32_t kModeJad = 1;
constexpr int32_t kModeJar = 2;
constexpr int32_t kUnavailable = -2;
constexpr int32_t kAbsent = -1;

void* allocate(uint32_t size, OamsHandle) { return vsMemory_allocPointer(static_cast<int32_t>(size)); }
void release(void* block, OamsHandle) { vsMemory_freePointer(block); }

VsDescriptorReadCallback readerOf(const VsLaunchSource& source) {
  return reinterpret_cast<VsDescriptorReadCallback>(vsLaunch_reader(source.reader));
}

bool hasSource(const VsLaunchSource& source) { return source.size != 0 || source.address || source.reader != 0; }

// The open handles of one look-up, all released by close().
struct Descriptors {
  OamsHandle env = -1, jar = -1, manifest = -1, jad = -1, merged = -1;

  OamsHandle open(int32_t mode) {
    int32_t error = 0;
    env = vsDescriptor_createEnv(allocate, release, &error);
    if (env == -1) return -1;
    const VsLaunchRecord& launch = vsLaunch_record();
    if ((mode & kModeJar) != 0) {
      jar = OamsJarOpen(env, launch.jar.size, launch.jar.address.get(), readerOf(launch.jar), &error);
      if (jar == -1) return -1;
      manifest = OamsManifestOpen(env, jar, &error);
      if (manifest == -1) return -1;
    }
    if ((mode & kModeJad) != 0) {
      jad = OamsJadOpen(env, launch.jad.size, launch.jad.address.get(), readerOf(launch.jad), &error);
      if (jad == -1) return -1;
    }
    if (manifest == -1) return jad;
    if (jad == -1) return manifest;
    merged = OamsDescriptorMerge(env, jad, manifest, &error);
    return merged;
  }

  ~Descriptors() {
    if (env == -1) return;
    for (const OamsHandle d : {merged, jad, manifest})
      if (d != -1) OamsDescriptorClose(env, d);
    if (jar != -1) OamsJarClose(env, jar);
    OamsEnvFinalize(env);
  }
};

struct Attribute {
  std::string key;
  std::string value;
};

// Per mode (kModeJad, kModeJar or both): the attributes and the launch
// record's generation they were read from (0: none).
constexpr int32_t kModes = (kModeJad | kModeJar) + 1;
std::vector<Attribute> gAttributes[kModes];
struct Generations {
  uint32_t of[kModes];
};
VS_VMBSS(Generations) gRead = {};

// The attributes of the mode's descriptors, or null when they cannot be had.
const std::vector<Attribute>* attributesOf(int32_t mode) {
  const uint32_t generation = vsLaunch_generation();
  if (generation != 0 && gRead.of[mode] == generation) return &gAttributes[mode];
  Descriptors descriptors;
  const OamsDescriptor* d = vsDescriptor_open(descriptors.open(mode));
  if (d == nullptr) return nullptr;
  std::vector<Attribute>& kept = gAttributes[mode];
  kept.clear();
  for (const OamsAttribute* a = d->attributes.get(); a != nullptr; a = a->next.get())
    kept.push_back({std::string(a->key.get(), static_cast<size_t>(a->keyLength)),
                    std::string(a->value.get(), static_cast<size_t>(a->valueLength))});
  gRead.of[mode] = generation;
  return &kept;
}

int32_t lookUp(int32_t mode, const uint16_t* key, int32_t keyLength, uint8_t* out, int32_t outSize) {
  if (key == nullptr || keyLength < 0 || (out == nullptr && outSize > 0)) return kUnavailable;
  if (mode == (kModeJad | kModeJar) && !hasSource(vsLaunch_record().jad)) mode = kModeJar;
  const std::vector<Attribute>* attributes = attributesOf(mode);
  if (attributes == nullptr) return kUnavailable;
  const int32_t blockSize = 3 * keyLength + 1;
  auto* utf8 = static_cast<uint8_t*>(vsMemory_allocPointer(blockSize));
  if (utf8 == nullptr) return kUnavailable;
  int32_t utf8Length = 0;
  int32_t errors = 0;
  vsCharConv_utf16ToUtf8(key, 0, keyLength, utf8, 0, blockSize, &utf8Length, &errors, 0);
  const std::string wanted(reinterpret_cast<const char*>(utf8), static_cast<size_t>(utf8Length > 0 ? utf8Length : 0));
  vsMemory_freePointer(utf8);
  if (wanted.empty()) return kAbsent;
  for (const Attribute& a : *attributes) {
    if (a.key != wanted) continue;
    const auto valueLength = static_cast<int32_t>(a.value.size());
    const int32_t copied = valueLength < outSize ? valueLength : outSize;
    if (copied > 0) std::memcpy(out, a.value.data(), static_cast<size_t>(copied));
    return valueLength;
  }
  return kAbsent;
}

}  // namespace

int32_t vsApp_getProperty(const uint16_t* key, int32_t keyLength, uint8_t* out, int32_t outSize) {
  return lookUp(kModeJad | kModeJar, key, keyLength, out, outSize);
}

int32_t vsApp_getJadProperty(const uint16_t* key, int32_t keyLength, uint8_t* out, int32_t outSize) {
  return lookUp(kModeJad, key, keyLength, out, outSize);
}
