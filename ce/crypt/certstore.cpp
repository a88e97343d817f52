// The system certificate stores over the registry (layout in wincrypt.h). A
// store opened here is a snapshot: the certificates its key held at the
// open, as contexts the store owns until CertCloseStore. The registry is
// read at every open; the contexts of a key's last load are kept (one
// reference each) and shared with the next load for the same bytes, as
// parsing a certificate costs far more than reading it.
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <strings.h>

#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "ce/crypt/wincrypt.h"
#include "ce/reg/regapi.h"

namespace {

// Each context here holds one reference owned by the store, released in CertCloseStore.
struct Store {
  std::vector<PCCERT_CONTEXT> certificates;
};

std::mutex gStoreLock;
// Holds the handles returned by CertOpenSystemStoreW and not yet closed. Every entry point checks
// a handle against this set before using it.
std::set<Store*> gStores;  // guarded by gStoreLock

// A key's contexts from its last load; guarded by gStoreLock. Never
// destroyed: the contexts stay referenced up to the leak check at exit.
struct Loaded {
  std::u16string key;
  std::vector<PCCERT_CONTEXT> certificates;
};
// Allocated with new and never deleted, so no destructor runs for it at exit.
std::vector<Loaded>& gLoaded = *new std::vector<Loaded>;

// Store names and the registry keys that hold them.
struct StoreName {
  const char* name;
  const char* key;
};
// PERSONAL is another name for MY. Names are matched case-insensitively.
constexpr StoreName kStoreNames[] = {{"ROOT", "Root"}, {"MY", "MY"}, {"PERSONAL", "MY"}};

// Widens each char unchanged, which is right only for ASCII; the key paths and thumbprints passed
// here are ASCII.
std::u16string lWide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// The store's "...\Certificates" key path; empty for an unknown store.
std::u16string lStoreKey(const std::string& name) {
  // Example: "root" gives Comm\Security\SystemCertificates\Root\Certificates.
  for (const StoreName& entry : kStoreNames) {
    if (strcasecmp(entry.name, name.c_str()) == 0)
      return lWide(std::string("Comm\\Security\\SystemCertificates\\") + entry.key + "\\Certificates");
  }
  return {};
}

bool lSameBlob(const CRYPT_INTEGER_BLOB& a, const CRYPT_INTEGER_BLOB& b) {
  // Two empty blobs compare equal whatever their pointers are.
  return a.cbData == b.cbData && (a.cbData == 0 || std::memcmp(a.pbData, b.pbData, a.cbData) == 0);
}

// A context for the certificate's bytes: the one the key's last load made
// for the same bytes, or a new one.
PCCERT_CONTEXT lContext(const std::u16string& key, const std::vector<BYTE>& der) {
  {
    // Lock order: gStoreLock is taken first, then gContextLock inside
    // CertDuplicateCertificateContext. Contexts in gLoaded each hold a reference, so they stay
    // alive while this lock is held.
    std::lock_guard<std::mutex> hold(gStoreLock);
    for (const Loaded& loaded : gLoaded) {
      if (loaded.key != key) continue;
      for (PCCERT_CONTEXT context : loaded.certificates) {
        if (context->cbCertEncoded == der.size() &&
            std::memcmp(context->pbCertEncoded, der.data(), der.size()) == 0)
          return CertDuplicateCertificateContext(context);
      }
    }
  }
  // The parse runs outside gStoreLock.
  return CertCreateCertificateContext(X509_ASN_ENCODING, der.data(), static_cast<DWORD>(der.size()));
}

// Keeps the store's contexts as the key's last load, freeing the ones before.
void lRemember(const std::u16string& key, const Store* store) {
  // Takes a second reference to each context, so the contexts outlive CertCloseStore of this store
  // and a later load can reuse them.
  std::vector<PCCERT_CONTEXT> kept;
  for (PCCERT_CONTEXT context : store->certificates) kept.push_back(CertDuplicateCertificateContext(context));
  {
    std::lock_guard<std::mutex> hold(gStoreLock);
    auto loaded = gLoaded.begin();
    while (loaded != gLoaded.end() && loaded->key != key) ++loaded;
    if (loaded == gLoaded.end()) loaded = gLoaded.insert(gLoaded.end(), Loaded{key, {}});
    // The swap installs the new references and leaves the previous load's contexts in kept.
    kept.swap(loaded->certificates);
  }
  // The previous load's references are dropped after the lock is released. A context that an open
  // store also holds survives through that store's reference.
  for (PCCERT_CONTEXT context : kept) CertFreeCertificateContext(context);
}

void lLoad(Store* store, const std::u16string& key, HKEY certificates) {
  WCHAR name[64];
  // Enumeration stops at the first index for which RegEnumKeyExW does not return ERROR_SUCCESS;
  // this includes running past the last subkey.
  for (DWORD index = 0;; ++index) {
    // Reset on every round, because the call overwrites it with the name's length.
    DWORD units = 64;
    if (RegEnumKeyExW(certificates, index, name, &units, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      return;
    HKEY entry = nullptr;
    if (RegOpenKeyExW(certificates, name, 0, KEY_READ, &entry) != ERROR_SUCCESS) continue;
    DWORD type = 0;
    DWORD size = 0;
    std::vector<BYTE> blob;
    // A size query comes first. Only a non-empty REG_BINARY value named Blob is read.
    if (RegQueryValueExW(entry, u"Blob", nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        type == REG_BINARY && size > 0) {
      blob.resize(size);
      if (RegQueryValueExW(entry, u"Blob", nullptr, &type, blob.data(), &size) != ERROR_SUCCESS)
        blob.clear();
      else
        blob.resize(size);
    }
    RegCloseKey(entry);
    // Subkeys with no Blob, or whose bytes are not a certificate, are skipped. The store keeps the
    // certificates in registry enumeration order.
    if (PCCERT_CONTEXT context = blob.empty() ? nullptr : lContext(key, blob))
      store->certificates.push_back(context);
  }
}

}  // namespace

HCERTSTORE CertOpenSystemStoreW(HCRYPTPROV, const WCHAR* storeName) {
  std::string name;
  // Non-ASCII units become '?' and copying stops after 32 characters, so such names match no
  // store.
  for (const WCHAR* c = storeName; c != nullptr && *c != 0 && name.size() < 32; ++c)
    name += *c < 128 ? static_cast<char>(*c) : '?';
  const std::u16string key = lStoreKey(name);
  if (key.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  auto* store = new Store;
  HKEY certificates = nullptr;
  // A missing registry key still gives an open, empty store. Only a key that was actually read is
  // remembered.
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &certificates) == ERROR_SUCCESS) {
    lLoad(store, key, certificates);
    RegCloseKey(certificates);
    lRemember(key, store);
  }
  std::lock_guard<std::mutex> hold(gStoreLock);
  gStores.insert(store);
  return store;
}

BOOL CertCloseStore(HCERTSTORE handle, DWORD) {
  if (handle == nullptr) return TRUE;
  auto* store = static_cast<Store*>(handle);
  {
    std::lock_guard<std::mutex> hold(gStoreLock);
    // The handle is removed first, under the lock, so a second close of the same handle fails
    // instead of freeing the store twice.
    if (gStores.erase(store) == 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
  }
  for (PCCERT_CONTEXT context : store->certificates) CertFreeCertificateContext(context);
  delete store;
  return TRUE;
}

PCCERT_CONTEXT CertFindCertificateInStore(HCERTSTORE handle, DWORD encoding, DWORD, DWORD findType,
                                          const void* findPara, PCCERT_CONTEXT previous) {
  auto* store = static_cast<Store*>(handle);
  {
    std::lock_guard<std::mutex> hold(gStoreLock);
    if (gStores.count(store) == 0) store = nullptr;
  }
  if (store == nullptr || (encoding & X509_ASN_ENCODING) == 0 || findType != CERT_FIND_SUBJECT_CERT ||
      findPara == nullptr) {
    // previous is released on every path, failures included, because the call always consumes it.
    CertFreeCertificateContext(previous);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const auto* wanted = static_cast<const CERT_INFO*>(findPara);
  size_t index = 0;
  // The search resumes just after previous's position. A previous that is not in this store makes
  // index size + 1, so nothing is found.
  if (previous != nullptr) {
    while (index < store->certificates.size() && store->certificates[index] != previous) ++index;
    ++index;
    CertFreeCertificateContext(previous);
  }
  for (; index < store->certificates.size(); ++index) {
    const CERT_INFO* info = store->certificates[index]->pCertInfo;
    // Matches on the issuer and serial of the CERT_INFO passed as findPara. The returned context
    // is a new reference, which the caller frees or passes back as previous.
    if (lSameBlob(info->Issuer, wanted->Issuer) && lSameBlob(info->SerialNumber, wanted->SerialNumber))
      return CertDuplicateCertificateContext(store->certificates[index]);
  }
  SetLastError(CRYPT_E_NOT_FOUND);
  return nullptr;
}

PCCERT_CONTEXT CertEnumCertificatesInStore(HCERTSTORE handle, PCCERT_CONTEXT previous) {
  auto* store = static_cast<Store*>(handle);
  {
    std::lock_guard<std::mutex> hold(gStoreLock);
    if (gStores.count(store) == 0) store = nullptr;
  }
  if (store == nullptr) {
    CertFreeCertificateContext(previous);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  size_t index = 0;
  if (previous != nullptr) {
    while (index < store->certificates.size() && store->certificates[index] != previous) ++index;
    ++index;
    CertFreeCertificateContext(previous);
  }
  if (index >= store->certificates.size()) {
    SetLastError(CRYPT_E_NOT_FOUND);
    return nullptr;
  }
  // The returned context is a new reference, which the next call consumes when it is passed back
  // as previous.
  return CertDuplicateCertificateContext(store->certificates[index]);
}

DWORD vsCertStore_add(const char* storeName, const BYTE* der, DWORD size) {
  const std::u16string key = lStoreKey(storeName == nullptr ? "" : storeName);
  // The certificate is parsed only to check it and is freed at once. Stores already open do not
  // see the new entry, since they are snapshots; the next open reads it.
  PCCERT_CONTEXT context = key.empty() ? nullptr : CertCreateCertificateContext(X509_ASN_ENCODING, der, size);
  if (context == nullptr) return ERROR_INVALID_PARAMETER;
  CertFreeCertificateContext(context);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digestBytes = 0;
  if (EVP_Digest(der, size, digest, &digestBytes, EVP_sha1(), nullptr) != 1) return ERROR_GEN_FAILURE;
  // The SHA-1 digest is 20 bytes, giving a 40-character uppercase hex key name.
  static const char kHex[] = "0123456789ABCDEF";
  std::string thumbprint;
  for (unsigned int i = 0; i < digestBytes; ++i) {
    thumbprint += kHex[digest[i] >> 4];
    thumbprint += kHex[digest[i] & 15];
  }
  HKEY entry = nullptr;
  // RegCreateKeyExW also opens an existing key, so adding the same bytes again overwrites the same
  // Blob.
  LONG status = RegCreateKeyExW(HKEY_LOCAL_MACHINE, (key + u"\\" + lWide(thumbprint)).c_str(), 0, nullptr, 0,
                                KEY_ALL_ACCESS, nullptr, &entry, nullptr);
  if (status != ERROR_SUCCESS) return static_cast<DWORD>(status);
  status = RegSetValueExW(entry, u"Blob", 0, REG_BINARY, der, size);
  RegCloseKey(entry);
  return static_cast<DWORD>(status);
}

void vsCertStore_addRootsTo(X509_STORE* store) {
  HCERTSTORE root = CertOpenSystemStoreW(0, u"ROOT");
  if (root == nullptr) return;
  PCCERT_CONTEXT cert = nullptr;
  // Each call frees the context passed as previous, and the loop ends on null, so no reference
  // outlives the loop.
  while ((cert = CertEnumCertificatesInStore(root, cert)) != nullptr) {
    const unsigned char* der = cert->pbCertEncoded;
    X509* x = d2i_X509(nullptr, &der, cert->cbCertEncoded);
    if (x != nullptr) {
      // Failures of the add are ignored. X509_STORE_add_cert takes its own reference, so x is
      // still freed here.
      X509_STORE_add_cert(store, x);
      X509_free(x);
    }
  }
  CertCloseStore(root, 0);
}
