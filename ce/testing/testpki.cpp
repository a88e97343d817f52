// The network tests' certificates (see testpki.h).
#include "ce/testing/testpki.h"

#include <ctime>

#include "ce/testing/testcert.h"

namespace {

using Name = std::vector<std::pair<std::string, std::string>>;

const Name kCa = {{"O", "Vostel Test"}, {"CN", "Vostel Test CA"}};
const Name kOtherCa = {{"CN", "Unknown Test CA"}};
const Name kTestIssuer = {{"O", "Vostel Test"}, {"CN", "Rejected Test Issuer"}};
const Name kLeaf = {{"O", "Vostel Test"}, {"CN", "127.0.0.1"}};

std::string leaf(const Name& issuer, time_t notBefore, time_t notAfter, int64_t serial,
                 std::vector<std::string> names = {"IP:127.0.0.1", "DNS:localhost"}) {
  VsTestCertSpec spec;
  spec.subject = kLeaf;
  spec.issuer = issuer;
  spec.notBefore = notBefore;
  spec.notAfter = notAfter;
  spec.serial = serial;
  spec.subjectKey = kVsTestCertTlsKey;
  spec.signingKey = kVsTestCertTlsKey;
  spec.altNames = std::move(names);
  return vsTestCert_make(spec);
}

std::string ca(const Name& name) {
  VsTestCertSpec spec;
  spec.subject = name;
  spec.serial = 1;
  spec.authority = true;
  spec.subjectKey = kVsTestCertTlsKey;
  spec.signingKey = kVsTestCertTlsKey;
  return vsTestCert_make(spec);
}

}  // namespace

VsTestPki vsTestPki_make() {
  const time_t now = std::time(nullptr);
  const time_t day = 86400;
  VsTestPki pki;
  pki.ca = ca(kCa);
  pki.otherCa = ca(kOtherCa);
  pki.good = leaf(kCa, now - 30 * day, now + 365 * day, 0x0A);
  pki.expired = leaf(kCa, now - 30 * day, now - day, 2);
  pki.notYetValid = leaf(kCa, now + day, now + 30 * day, 3);
  pki.wrongHost = leaf(kCa, now - 30 * day, now + 365 * day, 4, {"DNS:wrong.example"});
  pki.unknownIssuer = leaf(kOtherCa, now - 30 * day, now + 365 * day, 5);
  pki.testIssuer = leaf(kTestIssuer, now - 30 * day, now + 365 * day, 6);
  pki.until2049 = leaf(kCa, -649641600, 2524607999, 0x3ECB);  // 1949-06-01 .. 2049-12-31T23:59:59Z
  pki.from2050 = leaf(kCa, now - 30 * day, 2524608000, 7);    // .. 2050-01-01T00:00:00Z
  pki.keyPem = vsTestCert_keyPem(kVsTestCertTlsKey);
  return pki;
}
