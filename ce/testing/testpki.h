// The certificates of the network tests, made at test time over one RSA
// key (kVsTestCertTlsKey): two CAs and their leaves, DER.
//
//   ca        "O=Vostel Test, CN=Vostel Test CA" (the tests put it in Root)
//   otherCa   "CN=Unknown Test CA" (never trusted)
//   good      CN=127.0.0.1, SAN IP:127.0.0.1 and DNS:localhost, serial 0x0A
//   expired   ended yesterday          notYetValid  begins tomorrow
//   wrongHost SAN DNS:wrong.example    unknownIssuer  signed by otherCa
//   testIssuer issued by "O=Vostel Test, CN=Rejected Test Issuer"
//   until2049 from 1949-06-01 to 2049-12-31T23:59:59Z, serial 0x3ECB
//   from2050  to 2050-01-01T00:00:00Z
// Every leaf but wrongHost names 127.0.0.1 and localhost.
#pragma once

#include <string>

struct VsTestPki {
  std::string ca;
  std::string otherCa;
  std::string good;
  std::string expired;
  std::string notYetValid;
  std::string wrongHost;
  std::string unknownIssuer;
  std::string testIssuer;
  std::string until2049;
  std::string from2050;
  std::string keyPem;
};

VsTestPki vsTestPki_make();
