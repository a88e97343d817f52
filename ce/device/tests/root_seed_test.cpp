// Root store seeding by init: every certificate of the host bundle once,
// however often init runs; test roots never seed.
#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>
#include <set>
#include <string>

#include "ce/crypt/wincrypt.h"
#include "ce/device/init.h"
#include "ce/testing/devroot.h"
#include "ce/testing/testcert.h"

namespace {

// The DER bytes of every certificate in the ROOT system store. The set is empty when the store
// cannot be opened.
std::set<std::string> rootCertificates() {
  std::set<std::string> found;
  HCERTSTORE store = CertOpenSystemStoreW(0, u"ROOT");
  if (store == nullptr) return found;
  PCCERT_CONTEXT context = nullptr;
  // Passing the previous context moves the enumeration to the next certificate; the loop ends when
  // the enumeration returns null.
  while ((context = CertEnumCertificatesInStore(store, context)) != nullptr)
    found.insert(std::string(reinterpret_cast<const char*>(context->pbCertEncoded), context->cbCertEncoded));
  CertCloseStore(store, 0);
  return found;
}

TEST(CeDeviceRootSeed, InitSeedsTheBundleOnceAndTestRootsNever) {
  CeDeviceRoot root;
  EXPECT_TRUE(rootCertificates().empty()) << "a test root is not seeded";

  const std::string bundle = root.host("bundle.pem");
  std::set<std::string> written;
  FILE* out = std::fopen(bundle.c_str(), "w");
  ASSERT_NE(out, nullptr);
  // Two certificates, serials 21 and 22, are converted from DER to PEM into the bundle. Their DER
  // is kept as the expected store content.
  for (int64_t serial : {21, 22}) {
    VsTestCertSpec spec;
    spec.subject = {{"CN", "Seed " + std::to_string(serial)}};
    spec.serial = serial;
    const std::string der = vsTestCert_make(spec);
    const unsigned char* cursor = reinterpret_cast<const unsigned char*>(der.data());
    X509* cert = d2i_X509(nullptr, &cursor, static_cast<long>(der.size()));
    PEM_write_X509(out, cert);
    X509_free(cert);
    written.insert(der);
  }
  // A trailing line that is not a certificate must not stop the two real ones from seeding.
  std::fputs("not a certificate\n", out);
  std::fclose(out);

  CeDeviceInitOptions options;
  options.hostRoots = true;
  options.hostRootBundle = bundle;
  ASSERT_EQ(vsCeDevice_init(root.path(), options), 0);
  // A second init over the same root must add nothing, so the store still equals exactly the two
  // written certificates.
  ASSERT_EQ(vsCeDevice_init(root.path(), options), 0);
  EXPECT_EQ(rootCertificates(), written);

  options.hostRootBundle = root.host("missing.pem");
  // A bundle path that does not exist still lets init succeed.
  EXPECT_EQ(vsCeDevice_init(root.path(), options), 0) << "no bundle, nothing seeded";
}

}  // namespace
