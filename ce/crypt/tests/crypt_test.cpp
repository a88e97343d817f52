/*
 * Exercises the CE cryptography layer through its public calls: certificate contexts built from
 * generated DER, name-to-text conversion, time checks, registry-backed system stores and the RSA
 * provider's SHA-1 signature check. Most tests fill a VsTestCertSpec, turn it into DER with
 * vsTestCert_make, decode it with CertCreateCertificateContext and inspect the CERT_INFO inside
 * the context, freeing it at the end. Store tests hold a CeDeviceRoot, add DER with
 * vsCertStore_add, then open, search or enumerate the stores. Tables of cases drive most tests,
 * and each case's value or label is streamed into the failure message so a failing row can be told
 * apart.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "ce/crypt/wincrypt.h"
#include "ce/reg/regapi.h"
#include "ce/testing/devroot.h"
#include "ce/testing/testcert.h"

namespace {

// The subject shared by most tests; NameToString and RepeatedBytes expect it to print as "C=XX;
// O=Vostel; OU=Test; CN=Vostel Test Signer".
const std::vector<std::pair<std::string, std::string>> kSigner = {
    {"C", "XX"}, {"O", "Vostel"}, {"OU", "Test"}, {"CN", "Vostel Test Signer"}};

// Decodes DER held in a std::string; a refused input gives null, and a non-null result must be
// freed with CertFreeCertificateContext.
PCCERT_CONTEXT create(const std::string& der) {
  return CertCreateCertificateContext(X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()),
                                      static_cast<DWORD>(der.size()));
}

// Copies a blob into a std::string so that expected bytes, embedded NULs included, compare with
// EXPECT_EQ.
std::string bytes(const CRYPT_INTEGER_BLOB& blob) {
  return std::string(reinterpret_cast<const char*>(blob.pbData), blob.cbData);
}

// Asks once for the size, then converts into a buffer of exactly that size. The count includes the
// NUL, so pop_back drops it. Each UTF-16 unit is narrowed to one char, which holds for the ASCII
// names these tests use.
std::string nameText(const CERT_NAME_BLOB& name) {
  const DWORD type = CERT_X500_NAME_STR | CERT_NAME_STR_SEMICOLON_FLAG;
  const DWORD needed = CertNameToStrW(X509_ASN_ENCODING, &name, type, nullptr, 0);
  std::u16string text(needed, u'\0');
  EXPECT_EQ(CertNameToStrW(X509_ASN_ENCODING, &name, type, text.data(), needed), needed);
  text.pop_back();
  return std::string(text.begin(), text.end());
}

TEST(CeCrypt, SerialNumberLeastSignificantByteFirst) {
  struct Case {
    int64_t serial;
    std::string expected;
  };
  const Case cases[] = {
      {1, std::string("\x01", 1)},
      {0x0102030405, std::string("\x05\x04\x03\x02\x01", 5)},
      {0x80, std::string("\x80\x00", 2)},  // the sign byte stays
  };
  for (const Case& c : cases) {
    VsTestCertSpec spec;
    spec.subject = kSigner;
    spec.serial = c.serial;
    PCCERT_CONTEXT context = create(vsTestCert_make(spec));
    ASSERT_NE(context, nullptr) << c.serial;
    EXPECT_EQ(bytes(context->pCertInfo->SerialNumber), c.expected) << c.serial;
    EXPECT_TRUE(CertFreeCertificateContext(context));
  }
}

TEST(CeCrypt, NameToStringKeysOrderAndQuoting) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> subject;
    std::string expected;
  };
  const Case cases[] = {
      {{{"C", "XX"},
        {"O", "Vostel"},
        {"OU", "Test"},
        {"CN", "Vostel, Signer"},
        {"L", "Town"},
        {"ST", "Shire"}},
       "C=XX; O=Vostel; OU=Test; CN=\"Vostel, Signer\"; L=Town; S=Shire"},
      {{{"CN", "say \"hi\""}, {"emailAddress", "a@b.c"}}, "CN=\"say \"\"hi\"\"\"; E=a@b.c"},
      {{{"CN", " padded"}, {"O", "x;y"}}, "CN=\" padded\"; O=\"x;y\""},
  };
  for (const Case& c : cases) {
    VsTestCertSpec spec;
    spec.subject = c.subject;
    PCCERT_CONTEXT context = create(vsTestCert_make(spec));
    ASSERT_NE(context, nullptr) << c.expected;
    EXPECT_EQ(nameText(context->pCertInfo->Subject), c.expected);
    // A buffer too small: cut, terminated, the characters written.
    WCHAR small[5];
    // With five characters of room the call writes four characters and the NUL, and returns 5
    // rather than the full size.
    EXPECT_EQ(CertNameToStrW(X509_ASN_ENCODING, &context->pCertInfo->Subject, CERT_X500_NAME_STR, small, 5),
              5u);
    EXPECT_EQ(small[4], 0);
    CertFreeCertificateContext(context);
  }
  // A SEQUENCE that claims 5 content bytes but carries only 1; per the header, a size query on an
  // undecodable name returns 1, room for the NUL of an empty text.
  const BYTE junk[] = {0x30, 0x05, 0x01};
  const CERT_NAME_BLOB bad = {sizeof junk, const_cast<BYTE*>(junk)};
  EXPECT_EQ(CertNameToStrW(X509_ASN_ENCODING, &bad, CERT_X500_NAME_STR, nullptr, 0), 1u);
}

TEST(CeCrypt, HostileCertificatesRefused) {
  VsTestCertSpec spec;
  spec.subject = kSigner;
  const std::string good = vsTestCert_make(spec);
  // Empty input, an empty SEQUENCE, the good certificate cut by one byte, the good certificate
  // with one trailing byte, and 200 bytes of 0xFF must all be refused.
  const std::string cases[] = {"", std::string("\x30\x00", 2), good.substr(0, good.size() - 1), good + "x",
                               std::string(200, '\xFF')};
  for (const std::string& der : cases) {
    EXPECT_EQ(create(der), nullptr) << der.size();
  }
  EXPECT_EQ(CertCreateCertificateContext(X509_ASN_ENCODING, nullptr, 10), nullptr);
  // Freeing a pointer that no CertCreateCertificateContext returned must fail and must not crash.
  EXPECT_FALSE(CertFreeCertificateContext(reinterpret_cast<PCCERT_CONTEXT>(&spec)));
}

// The same bytes decoded again come from the last decoding: every call must
// still get a context of its own, and bytes of the same length that differ
// (another serial, a broken copy) must be decoded for what they are.
TEST(CeCrypt, RepeatedBytesGiveContextsOfTheirOwn) {
  VsTestCertSpec spec;
  spec.subject = kSigner;
  spec.serial = 0x11;
  const std::string first = vsTestCert_make(spec);
  spec.serial = 0x22;
  const std::string second = vsTestCert_make(spec);
  // Both certificates differ only in their serial byte, so they have equal lengths, which is the
  // case the test is after.
  ASSERT_EQ(first.size(), second.size());
  std::string broken = first;
  // Toggling the low bit of the outer SEQUENCE length makes that length disagree with the bytes
  // that follow.
  broken[1] = static_cast<char>(broken[1] ^ 0x01);  // the outer length
  struct Case {
    const std::string* der;
    const char* serial;  // null: refused
  };
  const Case cases[] = {{&first, "\x11"},   {&first, "\x11"},   {&second, "\x22"},
                        {&broken, nullptr}, {&broken, nullptr}, {&first, "\x11"}};
  std::vector<PCCERT_CONTEXT> live;
  for (const Case& c : cases) {
    // Cleared first, so the later GetLastError check sees an error set by this call and not one
    // left from an earlier case.
    SetLastError(0);
    PCCERT_CONTEXT context = create(*c.der);
    if (c.serial == nullptr) {
      EXPECT_EQ(context, nullptr);
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(CRYPT_E_ASN1_BADTAG));
      continue;
    }
    ASSERT_NE(context, nullptr) << c.serial;
    EXPECT_EQ(bytes(context->pCertInfo->SerialNumber), c.serial);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(context->pbCertEncoded), context->cbCertEncoded),
              *c.der);
    EXPECT_EQ(nameText(context->pCertInfo->Subject), "C=XX; O=Vostel; OU=Test; CN=Vostel Test Signer");
    // Each successful decode, repeats of the same bytes included, must give a pointer distinct
    // from every context still alive.
    for (PCCERT_CONTEXT other : live) EXPECT_NE(other, context);
    live.push_back(context);
  }
  // Freeing one leaves the others whole.
  EXPECT_TRUE(CertFreeCertificateContext(live[0]));
  // live[1] was decoded from the same bytes as the freed live[0], so this shows they share nothing
  // that the free released.
  EXPECT_EQ(bytes(live[1]->pCertInfo->SerialNumber), "\x11");
  for (size_t i = 1; i < live.size(); ++i) EXPECT_TRUE(CertFreeCertificateContext(live[i]));
}

TEST(CeCrypt, TimeValidity) {
  VsTestCertSpec spec;
  spec.subject = kSigner;
  spec.notBefore = 1600000000;
  spec.notAfter = 1700000000;
  PCCERT_CONTEXT context = create(vsTestCert_make(spec));
  ASSERT_NE(context, nullptr);
  struct Case {
    int64_t unixSeconds;
    LONG expected;
  };
  // Both bounds are inclusive: exactly notBefore and exactly notAfter give 0, and one second
  // either side gives -1 or 1.
  const Case cases[] = {{1599999999, -1}, {1600000000, 0}, {1650000000, 0}, {1700000000, 0}, {1700000001, 1}};
  for (const Case& c : cases) {
    // FILETIME counts 100-ns ticks since 1601; multiplying by 10^7 and adding the offset between
    // 1601 and 1970 turns Unix seconds into ticks. The result is then split into low and high
    // 32-bit halves.
    const uint64_t ticks = static_cast<uint64_t>(c.unixSeconds) * 10000000ULL + 116444736000000000ULL;
    const FILETIME at = {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    EXPECT_EQ(CertVerifyTimeValidity(&at, context->pCertInfo), c.expected) << c.unixSeconds;
  }
  EXPECT_EQ(CertVerifyTimeValidity(nullptr, context->pCertInfo), 1);  // now is past 2023
  CertFreeCertificateContext(context);
}

TEST(CeCrypt, StoresFindByIssuerAndSerial) {
  CeDeviceRoot root;
  VsTestCertSpec signer;
  signer.subject = kSigner;
  signer.serial = 7;
  VsTestCertSpec other = signer;
  other.serial = 8;
  // Has the same serial 7 and subject as signer but a different issuer, so a find that matches
  // issuer and serial together must miss it.
  VsTestCertSpec otherIssuer = signer;
  otherIssuer.issuer = {{"CN", "Someone Else"}};
  const std::string signerDer = vsTestCert_make(signer);
  ASSERT_EQ(vsCertStore_add("MY", reinterpret_cast<const BYTE*>(signerDer.data()),
                            static_cast<DWORD>(signerDer.size())),
            ERROR_SUCCESS);
  const std::string otherDer = vsTestCert_make(other);
  ASSERT_EQ(vsCertStore_add("ROOT", reinterpret_cast<const BYTE*>(otherDer.data()),
                            static_cast<DWORD>(otherDer.size())),
            ERROR_SUCCESS);
  // Per the header, a store name other than ROOT, MY or PERSONAL is refused with
  // ERROR_INVALID_PARAMETER.
  EXPECT_EQ(vsCertStore_add("CA", reinterpret_cast<const BYTE*>(otherDer.data()),
                            static_cast<DWORD>(otherDer.size())),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(vsCertStore_add("MY", reinterpret_cast<const BYTE*>("junk"), 4), ERROR_INVALID_PARAMETER);

  struct Case {
    const char16_t* store;
    const VsTestCertSpec* wanted;
    bool found;
  };
  // PERSONAL opens the same MY store, so it finds signer. ROOT holds only serial 8. MY holds only
  // serial 7 under its own issuer.
  const Case cases[] = {
      {u"PERSONAL", &signer, true}, {u"MY", &signer, true},       {u"ROOT", &signer, false},
      {u"ROOT", &other, true},      {u"MY", &otherIssuer, false}, {u"MY", &other, false},
  };
  for (const Case& c : cases) {
    HCERTSTORE store = CertOpenSystemStoreW(0, c.store);
    ASSERT_NE(store, nullptr);
    // A fresh context from the same spec gives the CERT_INFO whose issuer and serial the find
    // compares; it is a separate decode from the stored bytes.
    PCCERT_CONTEXT wanted = create(vsTestCert_make(*c.wanted));
    ASSERT_NE(wanted, nullptr);
    PCCERT_CONTEXT found = CertFindCertificateInStore(store, X509_ASN_ENCODING, 0, CERT_FIND_SUBJECT_CERT,
                                                      wanted->pCertInfo, nullptr);
    const std::string label = std::string(c.store, c.store + std::char_traits<char16_t>::length(c.store)) +
                              " serial " + std::to_string(c.wanted->serial);
    EXPECT_EQ(found != nullptr, c.found) << label;
    if (found != nullptr) {
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(found->pbCertEncoded), found->cbCertEncoded),
                std::string(reinterpret_cast<const char*>(wanted->pbCertEncoded), wanted->cbCertEncoded))
          << label;
      // Searching on from the find: no second match.
      EXPECT_EQ(CertFindCertificateInStore(store, X509_ASN_ENCODING, 0, CERT_FIND_SUBJECT_CERT,
                                           wanted->pCertInfo, found),
                nullptr);
    } else {
      // Read right after the failed find, before any other call can overwrite the thread's last
      // error.
      EXPECT_EQ(GetLastError(), CRYPT_E_NOT_FOUND) << label;
    }
    CertFreeCertificateContext(wanted);
    EXPECT_TRUE(CertCloseStore(store, 0));
  }
  EXPECT_EQ(CertOpenSystemStoreW(0, u"CA"), nullptr);
  // Closing a pointer that is not a store handle must fail rather than crash.
  EXPECT_FALSE(CertCloseStore(reinterpret_cast<HCERTSTORE>(&signer), 0));
}

TEST(CeCrypt, EnumerationVisitsEachCertificateOnce) {
  CeDeviceRoot root;
  std::set<std::string> added;
  for (int64_t serial : {3, 4, 5}) {
    VsTestCertSpec spec;
    spec.subject = kSigner;
    spec.serial = serial;
    const std::string der = vsTestCert_make(spec);
    ASSERT_EQ(
        vsCertStore_add("ROOT", reinterpret_cast<const BYTE*>(der.data()), static_cast<DWORD>(der.size())),
        ERROR_SUCCESS);
    added.insert(der);
  }
  HCERTSTORE store = CertOpenSystemStoreW(0, u"ROOT");
  ASSERT_NE(store, nullptr);
  std::set<std::string> seen;
  PCCERT_CONTEXT context = nullptr;
  // Each call frees the context passed back in, so the loop frees nothing itself; after the last
  // certificate the call returns null and sets CRYPT_E_NOT_FOUND.
  while ((context = CertEnumCertificatesInStore(store, context)) != nullptr)
    EXPECT_TRUE(seen.insert(std::string(reinterpret_cast<const char*>(context->pbCertEncoded),
                                        context->cbCertEncoded))
                    .second);
  EXPECT_EQ(GetLastError(), CRYPT_E_NOT_FOUND);
  EXPECT_EQ(seen, added);
  EXPECT_TRUE(CertCloseStore(store, 0));
  // An unknown handle gives null with no crash.
  EXPECT_EQ(CertEnumCertificatesInStore(reinterpret_cast<HCERTSTORE>(&seen), nullptr), nullptr);
}

// The encoded certificates of an open store.
std::set<std::string> storeContents(HCERTSTORE store) {
  // Passing each context back into the next call frees it, so only the copied bytes remain once
  // the loop ends.
  std::set<std::string> contents;
  PCCERT_CONTEXT context = nullptr;
  while ((context = CertEnumCertificatesInStore(store, context)) != nullptr)
    contents.insert(
        std::string(reinterpret_cast<const char*>(context->pbCertEncoded), context->cbCertEncoded));
  return contents;
}

// A store holds what its key held at its open, however often the key is
// opened since: a later open sees the bytes the registry holds now, even
// under the same entry, and the first store's certificates stay whole.
TEST(CeCrypt, EachOpenSeesTheRegistryAsItIsThen) {
  CeDeviceRoot root;
  std::string ders[2];
  for (int i = 0; i < 2; ++i) {
    VsTestCertSpec spec;
    spec.subject = kSigner;
    spec.serial = 6 + i;
    ders[i] = vsTestCert_make(spec);
  }
  ASSERT_EQ(vsCertStore_add("ROOT", reinterpret_cast<const BYTE*>(ders[0].data()),
                            static_cast<DWORD>(ders[0].size())),
            ERROR_SUCCESS);
  HCERTSTORE first = CertOpenSystemStoreW(0, u"ROOT");
  ASSERT_NE(first, nullptr);
  // Opened before the registry changes below, so it fixes the state the first store must keep.
  EXPECT_EQ(storeContents(first), std::set<std::string>{ders[0]});

  // The entry's bytes replaced in place.
  HKEY certificates = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Comm\\Security\\SystemCertificates\\Root\\Certificates", 0,
                          KEY_ALL_ACCESS, &certificates),
            ERROR_SUCCESS);
  WCHAR name[64];
  DWORD units = 64;
  // Index 0 is the one entry, whose thumbprint is that of ders[0]. Overwriting only its Blob keeps
  // the old name while the bytes change.
  ASSERT_EQ(RegEnumKeyExW(certificates, 0, name, &units, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  HKEY entry = nullptr;
  ASSERT_EQ(RegOpenKeyExW(certificates, name, 0, KEY_ALL_ACCESS, &entry), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExW(entry, u"Blob", 0, REG_BINARY, reinterpret_cast<const BYTE*>(ders[1].data()),
                           static_cast<DWORD>(ders[1].size())),
            ERROR_SUCCESS);
  RegCloseKey(entry);
  RegCloseKey(certificates);

  // Two opens check that a second open reads the registry afresh, just as the first open did.
  for (int open = 0; open < 2; ++open) {
    HCERTSTORE later = CertOpenSystemStoreW(0, u"ROOT");
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(storeContents(later), std::set<std::string>{ders[1]}) << "open " << open;
    EXPECT_TRUE(CertCloseStore(later, 0));
  }
  // The store opened earlier still lists ders[0], so its certificates do not follow the changed
  // registry.
  EXPECT_EQ(storeContents(first), std::set<std::string>{ders[0]});
  EXPECT_TRUE(CertCloseStore(first, 0));
}

// The RSA blob of a certificate's key, by both decodings.
std::vector<BYTE> publicKeyBlob(PCCERT_CONTEXT context) {
  // The bit string's bytes are the RSAPublicKey DER, which RSA_CSP_PUBLICKEYBLOB turns into a
  // CryptoAPI blob.
  const CRYPT_BIT_STRING_BLOB& bits = context->pCertInfo->SubjectPublicKeyInfo.PublicKey;
  DWORD size = 0;
  // A null output asks only for the size, written to size.
  EXPECT_TRUE(CryptDecodeObject(X509_ASN_ENCODING, RSA_CSP_PUBLICKEYBLOB, bits.pbData, bits.cbData, 0,
                                nullptr, &size));
  std::vector<BYTE> blob(size);
  // One byte short must fail with ERROR_MORE_DATA and report back the full size needed, which the
  // next call then gets.
  DWORD small = size - 1;
  EXPECT_FALSE(CryptDecodeObject(X509_ASN_ENCODING, RSA_CSP_PUBLICKEYBLOB, bits.pbData, bits.cbData, 0,
                                 blob.data(), &small));
  EXPECT_EQ(GetLastError(), ERROR_MORE_DATA);
  EXPECT_EQ(small, size);
  EXPECT_TRUE(CryptDecodeObject(X509_ASN_ENCODING, RSA_CSP_PUBLICKEYBLOB, bits.pbData, bits.cbData, 0,
                                blob.data(), &size));
  return blob;
}

TEST(CeCrypt, PublicKeyDecodings) {
  VsTestCertSpec spec;
  spec.subject = kSigner;
  PCCERT_CONTEXT context = create(vsTestCert_make(spec));
  ASSERT_NE(context, nullptr);
  // The rsaEncryption OID, held as dotted text.
  EXPECT_STREQ(context->pCertInfo->SubjectPublicKeyInfo.Algorithm.pszObjId, "1.2.840.113549.1.1.1");
  const std::vector<BYTE> blob = publicKeyBlob(context);
  // 8 bytes of BLOBHEADER, 12 of RSAPUBKEY, then the 128-byte modulus of a 1024-bit key.
  ASSERT_EQ(blob.size(), 8u + 12u + 128u);
  BLOBHEADER header;
  RSAPUBKEY rsa;
  // memcpy rather than a cast, since the vector's bytes need not be aligned for these structs.
  std::memcpy(&header, blob.data(), 8);
  std::memcpy(&rsa, blob.data() + 8, 12);
  EXPECT_EQ(header.bType, PUBLICKEYBLOB);
  EXPECT_EQ(header.aiKeyAlg, CALG_RSA_KEYX);
  EXPECT_EQ(rsa.magic, kRsa1Magic);
  EXPECT_EQ(rsa.bitlen, 1024u);
  EXPECT_EQ(rsa.pubexp, 65537u);
  // The blob holds the modulus least-significant byte first, and a 1024-bit modulus has a non-zero
  // top byte, so the last byte is non-zero.
  EXPECT_NE(blob.back(), 0);  // the modulus' top byte comes last

  // The whole SubjectPublicKeyInfo, cut out of the certificate's DER.
  const std::string der(reinterpret_cast<const char*>(context->pbCertEncoded), context->cbCertEncoded);
  const std::string key = bytes({context->pCertInfo->SubjectPublicKeyInfo.PublicKey.cbData,
                                 context->pCertInfo->SubjectPublicKeyInfo.PublicKey.pbData});
  // The key bits are found by searching the certificate DER for their bytes, since the context
  // gives only a pointer to them.
  const size_t keyAt = der.find(key);
  ASSERT_NE(keyAt, std::string::npos);
  // SEQUENCE (3-byte header) { SEQUENCE { OID, NULL } (15 bytes), BIT STRING
  // (3-byte header, 1 unused-bits byte) }
  const size_t infoAt = keyAt - 1 - 3 - 15 - 3;
  // Walks back 22 bytes from the key: 1 unused-bits byte, 3 of BIT STRING header, 15 of the
  // algorithm SEQUENCE, and 3 of the outer SEQUENCE header. The outer SEQUENCE header must then
  // start with tag 0x30.
  ASSERT_EQ(static_cast<unsigned char>(der[infoAt]), 0x30);
  const std::string info = der.substr(infoAt, keyAt + key.size() - infoAt);
  DWORD size = 0;
  ASSERT_TRUE(CryptDecodeObject(X509_ASN_ENCODING, X509_PUBLIC_KEY_INFO,
                                reinterpret_cast<const BYTE*>(info.data()), static_cast<DWORD>(info.size()),
                                0, nullptr, &size));
  std::vector<BYTE> decoded(size);
  ASSERT_TRUE(CryptDecodeObject(X509_ASN_ENCODING, X509_PUBLIC_KEY_INFO,
                                reinterpret_cast<const BYTE*>(info.data()), static_cast<DWORD>(info.size()),
                                0, decoded.data(), &size));
  // The decoded structure's pointers point into decoded itself, so they are valid only while the
  // vector lives.
  const auto* publicKey = reinterpret_cast<const CERT_PUBLIC_KEY_INFO*>(decoded.data());
  EXPECT_STREQ(publicKey->Algorithm.pszObjId, "1.2.840.113549.1.1.1");
  EXPECT_EQ(bytes({publicKey->PublicKey.cbData, publicKey->PublicKey.pbData}), key);

  // A well-formed SEQUENCE holding INTEGER 5, which is neither an RSAPublicKey nor a
  // SubjectPublicKeyInfo; both decodings must refuse it.
  const BYTE junk[] = {0x30, 0x03, 0x02, 0x01, 0x05};
  for (const char* type : {RSA_CSP_PUBLICKEYBLOB, X509_PUBLIC_KEY_INFO}) {
    size = 0;
    EXPECT_FALSE(CryptDecodeObject(X509_ASN_ENCODING, type, junk, sizeof junk, 0, nullptr, &size));
  }
  CertFreeCertificateContext(context);
}

TEST(CeCrypt, VerifySignatureTakesLeastSignificantByteFirst) {
  VsTestCertSpec spec;
  spec.subject = kSigner;
  PCCERT_CONTEXT context = create(vsTestCert_make(spec));
  ASSERT_NE(context, nullptr);
  const std::vector<BYTE> blob = publicKeyBlob(context);
  const std::string data = "the archive's bytes";
  // Returned in OpenSSL's order, most-significant byte first; CryptVerifySignatureW takes the
  // reverse, so reversed is what should verify.
  const std::string signature = vsTestCert_sign(0, data);
  std::string reversed = signature;
  std::reverse(reversed.begin(), reversed.end());
  std::string flipped = reversed;
  // Changes one bit of the LSB-first signature so that only that one value differs.
  flipped[5] ^= 1;

  HCRYPTPROV provider = 0;
  // CRYPT_VERIFYCONTEXT with no container, the only form ProviderArgumentsChecked accepts.
  ASSERT_TRUE(CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT));
  HCRYPTKEY key = 0;
  ASSERT_TRUE(CryptImportKey(provider, blob.data(), static_cast<DWORD>(blob.size()), 0, 0, &key));
  struct Case {
    const char* label;
    std::string hashed;
    std::string signature;
    BOOL expected;
  };
  const Case cases[] = {
      {"reversed OpenSSL signature", data, reversed, TRUE},
      {"signature as OpenSSL writes it", data, signature, FALSE},
      {"tampered data", data + "!", reversed, FALSE},
      {"tampered signature", data, flipped, FALSE},
  };
  for (const Case& c : cases) {
    HCRYPTHASH hash = 0;
    ASSERT_TRUE(CryptCreateHash(provider, CALG_SHA1, 0, 0, &hash)) << c.label;
    // Hashed in two pieces: the hash runs over calls.
    const size_t half = c.hashed.size() / 2;
    ASSERT_TRUE(
        CryptHashData(hash, reinterpret_cast<const BYTE*>(c.hashed.data()), static_cast<DWORD>(half), 0));
    ASSERT_TRUE(CryptHashData(hash, reinterpret_cast<const BYTE*>(c.hashed.data()) + half,
                              static_cast<DWORD>(c.hashed.size() - half), 0));
    // Cleared so NTE_BAD_SIGNATURE can only have come from this verify.
    SetLastError(0);
    EXPECT_EQ(CryptVerifySignatureW(hash, reinterpret_cast<const BYTE*>(c.signature.data()),
                                    static_cast<DWORD>(c.signature.size()), key, nullptr, 0),
              c.expected)
        << c.label;
    if (!c.expected) {
      EXPECT_EQ(GetLastError(), NTE_BAD_SIGNATURE) << c.label;
    }
    EXPECT_TRUE(CryptDestroyHash(hash));
  }
  // An arbitrary number is not a hash handle and must fail.
  EXPECT_FALSE(CryptDestroyHash(12345));
  EXPECT_TRUE(CryptDestroyKey(key));
  // Destroying the same key twice: the second call must fail.
  EXPECT_FALSE(CryptDestroyKey(key));
  EXPECT_TRUE(CryptReleaseContext(provider, 0));
  CertFreeCertificateContext(context);
}

TEST(CeCrypt, ProviderArgumentsChecked) {
  HCRYPTPROV provider = 0;
  // 24 is not PROV_RSA_FULL and is refused with NTE_BAD_PROV_TYPE.
  EXPECT_FALSE(CryptAcquireContextW(&provider, nullptr, nullptr, 24, CRYPT_VERIFYCONTEXT));
  EXPECT_EQ(GetLastError(), NTE_BAD_PROV_TYPE);
  // A named container is refused even with PROV_RSA_FULL.
  EXPECT_FALSE(CryptAcquireContextW(&provider, u"box", nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT));
  ASSERT_TRUE(CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT));
  HCRYPTHASH hash = 0;
  // 0x8003 is not CALG_SHA1 (0x8004), and is refused with NTE_BAD_ALGID.
  EXPECT_FALSE(CryptCreateHash(provider, 0x8003, 0, 0, &hash));
  EXPECT_EQ(GetLastError(), NTE_BAD_ALGID);
  // provider + 1 is not a live provider handle.
  EXPECT_FALSE(CryptCreateHash(provider + 1, CALG_SHA1, 0, 0, &hash));
  HCRYPTKEY key = 0;
  // 12 bytes cannot even hold the 20-byte BLOBHEADER plus RSAPUBKEY.
  const BYTE shortBlob[12] = {PUBLICKEYBLOB, CUR_BLOB_VERSION};
  EXPECT_FALSE(CryptImportKey(provider, shortBlob, sizeof shortBlob, 0, 0, &key));
  // Read little-endian: bytes 4–7 give aiKeyAlg 0xA400 (CALG_RSA_KEYX), bytes 8–11 give the RSA1
  // magic, and bytes 12–15 give bitlen 0x100 = 256. That needs 32 modulus bytes, but the buffer
  // ends 4 bytes after the header.
  BYTE header[20 + 4] = {PUBLICKEYBLOB, CUR_BLOB_VERSION, 0, 0, 0x00, 0xA4, 0, 0, 'R', 'S', 'A', '1', 0, 1};
  EXPECT_FALSE(
      CryptImportKey(provider, header, sizeof header, 0, 0, &key));  // 256-bit modulus, 4 bytes given
  EXPECT_EQ(GetLastError(), NTE_BAD_TYPE);
  EXPECT_FALSE(CryptHashData(0, nullptr, 0, 0));
  EXPECT_FALSE(CryptVerifySignatureW(0, reinterpret_cast<const BYTE*>("x"), 1, 0, nullptr, 0));
  EXPECT_TRUE(CryptReleaseContext(provider, 0));
  // Releasing twice: the second call must fail.
  EXPECT_FALSE(CryptReleaseContext(provider, 0));
}

}  // namespace

// Outside the anonymous namespace and with no helpers, so it calls CertCreateCertificateContext
// directly.
TEST(CeCrypt, SignatureAlgorithmIsTheCertificatesOid) {
  VsTestCertSpec spec;
  spec.subject = {{"CN", "Signed"}};
  const std::string der = vsTestCert_make(spec);
  PCCERT_CONTEXT context = CertCreateCertificateContext(
      X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()), static_cast<DWORD>(der.size()));
  ASSERT_NE(context, nullptr);
  EXPECT_STREQ(context->pCertInfo->SignatureAlgorithm.pszObjId, "1.2.840.113549.1.1.11")
      << "sha256WithRSAEncryption";
  EXPECT_EQ(context->pCertInfo->dwVersion, 2u) << "X.509 v3";
  CertFreeCertificateContext(context);
}
