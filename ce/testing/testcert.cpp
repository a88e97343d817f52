// Test certificates and signatures over fixed RSA keys (see testcert.h).
#include "ce/testing/testcert.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdlib>

namespace {

// Two fixed 1024-bit test keys, so that every certificate and signature the
// tests make from the same inputs is the same bytes.
const char* const kKeys[] = {
    "-----BEGIN RSA PRIVATE KEY-----\n"
    "MIICWwIBAAKBgQDOtoY6E4QzkMkw1daA9kZkh6xJ/4vzesgQQTsdskE2DUs6OX6m\n"
    "ZRy3tuAvcqy/VsrHzDgcZaChqV4sH6byc3JvbfUrMokhjW5FQ3E6wCJrQc80QZk0\n"
    "2sutgm2zPQGr8c6HkO77jfqdYyzYpQ97U/DZfULnaqzK3slToGoN873BswIDAQAB\n"
    "AoGAciBV1USnLa0XVy4IouTVknVRiv1a8E9um4LYN5oN5ODMEtZhdU7H3ypJdgjT\n"
    "FUS+6jZ3GD6HxBl1U9kZ3CwfFiWyZkEzS/PkNfMk9tnHB4QEXWz8Hie7wweo55jv\n"
    "H6xxnhfGuN0jhDypy+185JA9wnFX03njlUmQCLdTkHRjmoECQQD23nubm9La5ivV\n"
    "Qm2f1Vo9zfX6ofPdjwN/Q1Dqed5M0CYKCS4lqzXriWjhcrCgY6nEUxudDCqZBbox\n"
    "tde8HtrBAkEA1lvRRvPkrpxguWDJhtlbgnBFOPekWoX6e2pKw2b6NsLGsREcpJvk\n"
    "EtMOIdVdQxb78+1n7res9twZPg2i16G9cwJAFBmZRtoxGNGU0BBQjKr6Zf3XAUke\n"
    "afOy/TGl7PFvQCHSdw64Syjdgwf1GiYUa3qx3+JEZU0QStVEi7eakR6SAQJAdJj8\n"
    "/NstSM1Gz48WD4OrgwgOny4U+ChoVzk58Y/SCndoHGhybBdft92VklG8qQGXitdX\n"
    "8UF3k8+k61v/d8tCgQJARIDNuaZ8Mv6mExxL5mBt0nSuLFFCbI1N3UFlfRV6GAkr\n"
    "PRJi4/xioM2zhUeGW1NFzcdlbq4AFmXp4Gwg8ic5Iw==\n"
    "-----END RSA PRIVATE KEY-----\n",
    "-----BEGIN RSA PRIVATE KEY-----\n"
    "MIICWwIBAAKBgQCcVaklOpSss4ZuLq2XiNgT7tTnY8H9DPvvD9RRJN/vMH/j8wGr\n"
    "QvDT5dSP+EJKnAlEQiitjxySEcUdKudJZhJfci6oDoFiasZHUXaKjpXecyftXN7O\n"
    "dQFhJgiZfZiu0+DfkmmhbnctksM32ihMeAFALeTbE3yR8KLYxJ/ZrinbWwIDAQAB\n"
    "AoGAEbPNdG6+uROXDFDyzS7ssM0hhJYSOFJJENftBcc0KESIpso0jS0GUig7OpY1\n"
    "A3fJwNXw/z4uUQf8FwJtsC0DtWfLarXtQD/Ywev97KLuEtBS25CzQMTHs/ryz8kK\n"
    "34zT8kykjuaf8m1mm6qyDKv0Lb/SrhPesxNx7zJm9VCRi/kCQQDLezrcIyb+T0LU\n"
    "2SbOFHeStJatX2LlGZP355V2dTqkdJ8mIJKckjNtGF9gOEWLm5c7ynORGLPuFdGD\n"
    "SEOnYWz1AkEAxK9E/wnQCDee3j7qgEhaaOV1IHsOsiT47xxVV3VlxqOmIigp7ZDo\n"
    "KZB0C8PS+KYKgJgdHZBerXtPNCi2/Lb1DwJAdHmDhcMxbNzd+oyao9gfYgCxR2iU\n"
    "aWOsyXjsmzQbb0u6Vc7LXYhqm4YaAi/zzygu93C5mlKznBMtLKLO5x7jiQJATsO1\n"
    "yMCgO7oyd+QQOuE+u4UwW5qMLxEZU4AwOP79jAfbLxCQgd+m6YY8wr1gDk1IJWlF\n"
    "N6KqF6Uq+cNYTGnkRwJAN/YVGRxD1AXhB5IJMKwbd4PFed/qAcb+j31N99UbkK6J\n"
    "XCV6G98ER8xNIHh9eVtJGc3kRrJIiKFrTJM4uiFhiQ==\n"
    "-----END RSA PRIVATE KEY-----\n",
};

EVP_PKEY* lKey(int which) {
  if (which == kVsTestCertTlsKey) {
    static EVP_PKEY* generated = EVP_RSA_gen(2048);
    if (generated == nullptr) std::abort();
    EVP_PKEY_up_ref(generated);
    return generated;
  }
  BIO* bio = BIO_new_mem_buf(kKeys[which & 1], -1);
  EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  if (key == nullptr) std::abort();
  return key;
}

X509_NAME* lName(const std::vector<std::pair<std::string, std::string>>& parts) {
  X509_NAME* name = X509_NAME_new();
  for (const auto& [key, value] : parts)
    X509_NAME_add_entry_by_txt(name, key.c_str(), MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(value.c_str()), -1, -1, 0);
  return name;
}

}  // namespace

std::string vsTestCert_make(const VsTestCertSpec& spec) {
  X509* certificate = X509_new();
  EVP_PKEY* subjectKey = lKey(spec.subjectKey);
  EVP_PKEY* signingKey = lKey(spec.signingKey);
  X509_set_version(certificate, 2);
  ASN1_INTEGER_set_int64(X509_get_serialNumber(certificate), spec.serial);
  X509_NAME* subject = lName(spec.subject);
  X509_NAME* issuer = lName(spec.issuer.empty() ? spec.subject : spec.issuer);
  X509_set_subject_name(certificate, subject);
  X509_set_issuer_name(certificate, issuer);
  ASN1_TIME_set(X509_getm_notBefore(certificate), spec.notBefore);
  ASN1_TIME_set(X509_getm_notAfter(certificate), spec.notAfter);
  X509_set_pubkey(certificate, subjectKey);
  if (!spec.altNames.empty()) {
    std::string names;
    for (const std::string& n : spec.altNames) names += (names.empty() ? "" : ",") + n;
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, nullptr, NID_subject_alt_name, names.c_str());
    if (extension == nullptr) std::abort();
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
  }
  if (spec.authority) {
    X509_EXTENSION* extension =
        X509V3_EXT_conf_nid(nullptr, nullptr, NID_basic_constraints, "critical,CA:TRUE");
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
  }
  X509_sign(certificate, signingKey, EVP_sha256());
  std::string der;
  const int n = i2d_X509(certificate, nullptr);
  if (n > 0) {
    der.resize(static_cast<size_t>(n));
    unsigned char* cursor = reinterpret_cast<unsigned char*>(der.data());
    i2d_X509(certificate, &cursor);
  }
  X509_NAME_free(subject);
  X509_NAME_free(issuer);
  EVP_PKEY_free(subjectKey);
  EVP_PKEY_free(signingKey);
  X509_free(certificate);
  return der;
}

std::string vsTestCert_keyPem(int key) {
  EVP_PKEY* pkey = lKey(key);
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_PrivateKey(bio, pkey, nullptr, nullptr, 0, nullptr, nullptr);
  char* data = nullptr;
  long size = BIO_get_mem_data(bio, &data);
  std::string pem(data, static_cast<size_t>(size));
  BIO_free(bio);
  EVP_PKEY_free(pkey);
  return pem;
}

std::string vsTestCert_sign(int key, const std::string& data) {
  EVP_PKEY* signingKey = lKey(key);
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  size_t size = 0;
  std::string signature;
  if (EVP_DigestSignInit(context, nullptr, EVP_sha1(), nullptr, signingKey) == 1 &&
      EVP_DigestSign(context, nullptr, &size, reinterpret_cast<const unsigned char*>(data.data()),
                     data.size()) == 1) {
    signature.resize(size);
    if (EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &size,
                       reinterpret_cast<const unsigned char*>(data.data()), data.size()) != 1)
      signature.clear();
    signature.resize(size);
  }
  EVP_MD_CTX_free(context);
  EVP_PKEY_free(signingKey);
  return signature;
}
