// Certificate contexts, their names as text, validity and the decoding of
// public keys (see wincrypt.h for the context's one-block layout).
#include <openssl/asn1.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <mutex>
#include <set>
#include <string>

#include "ce/base/codepage.h"
#include "ce/crypt/wincrypt.h"

namespace {

// The block in front of each context's CERT_CONTEXT.
struct ContextBlock {
  // The reference count, read and changed only while gContextLock is held. The block is freed when
  // it reaches zero.
  uint32_t references;
  // This is what callers receive as PCCERT_CONTEXT. lBlock gets back to the block by subtracting
  // this member's offset from that address.
  CERT_CONTEXT context;
  // Its blobs and OID pointers point into the bytes that follow the block in the same allocation.
  CERT_INFO info;
};

// Guards gContexts and the references field of every block.
std::mutex gContextLock;
// Holds the contexts handed out and not yet freed. Duplicate and Free accept only pointers found
// here, so lBlock is only ever applied to a block this file allocated.
std::set<const CERT_CONTEXT*> gContexts;

// 100-ns intervals between 1601-01-01 and 1970-01-01.
constexpr int64_t kUnixEpochTicks = 116444736000000000LL;

// Converts the time through struct tm and timegm to seconds since 1970, then to 100-ns ticks since
// 1601. Example: 1970-01-01 00:00:00 gives 0 seconds and so exactly kUnixEpochTicks. A null or
// unparsable time gives a zero FILETIME.
FILETIME lFileTime(const ASN1_TIME* time) {
  struct tm parts = {};
  FILETIME out = {0, 0};
  if (time == nullptr || ASN1_TIME_to_tm(time, &parts) != 1) return out;
  const int64_t seconds = timegm(&parts);
  const int64_t ticks = seconds * 10000000LL + kUnixEpochTicks;
  // A time before 1601 gives a negative tick count. It is reported as zero, since the unsigned
  // split below would otherwise wrap it.
  if (ticks <= 0) return out;
  // Splits the 64-bit tick count into its low and high 32-bit halves.
  out.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks));
  out.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) >> 32);
  return out;
}

// The DER bytes of an encodable object; empty on failure.
template <typename T, typename F>
std::string lDer(T* object, F encode) {
  // The first call, with a null output, only measures. The second call writes through cursor,
  // which the encoder advances.
  const int n = encode(object, nullptr);
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n), '\0');
  unsigned char* cursor = reinterpret_cast<unsigned char*>(out.data());
  // A written length that differs from the measured one counts as a failed encode, and the partial
  // bytes are dropped.
  if (encode(object, &cursor) != n) return {};
  return out;
}

// Appends bytes to the block and points blob at them.
struct Packer {
  std::string bytes;
  // Returns the offset at which part begins, taken before appending. Callers turn it into a
  // pointer only once the bytes have their final address.
  size_t add(const std::string& part) {
    const size_t at = bytes.size();
    bytes += part;
    return at;
  }
};

// CryptoAPI's key names of the name components.
struct NameKey {
  int nid;
  const char* key;
};
// lKey searches this table by NID. Any attribute not listed here is written by its dotted OID.
constexpr NameKey kNameKeys[] = {
    {NID_commonName, "CN"},
    {NID_localityName, "L"},
    {NID_organizationName, "O"},
    {NID_organizationalUnitName, "OU"},
    {NID_pkcs9_emailAddress, "E"},
    {NID_countryName, "C"},
    {NID_stateOrProvinceName, "S"},
    {NID_streetAddress, "STREET"},
    {NID_title, "T"},
    {NID_givenName, "G"},
    {NID_initials, "I"},
    {NID_surname, "SN"},
    {NID_domainComponent, "DC"},
    {NID_serialNumber, "SERIALNUMBER"},
};

// An attribute that is not in kNameKeys becomes "OID." followed by its dotted text. If the dotted
// text does not fit in 128 bytes, the result is just "OID.".
std::string lKey(const ASN1_OBJECT* object) {
  const int nid = OBJ_obj2nid(object);
  for (const NameKey& entry : kNameKeys)
    if (entry.nid == nid) return entry.key;
  char dotted[128];
  const int n = OBJ_obj2txt(dotted, sizeof dotted, object, 1);
  // OBJ_obj2txt returns the full length of the text, so an n at or above the buffer size means the
  // text was cut.
  if (n <= 0 || n >= static_cast<int>(sizeof dotted)) return "OID.";
  return std::string("OID.") + dotted;
}

std::string lValue(const ASN1_STRING* data) {
  unsigned char* utf8 = nullptr;
  const int n = ASN1_STRING_to_UTF8(&utf8, data);
  std::string value;
  // A string that converts to UTF-8 goes on to the quoting step. Any other string becomes "#"
  // followed by its raw content bytes as two uppercase hex digits each, with no quoting.
  if (n >= 0) {
    value.assign(reinterpret_cast<const char*>(utf8), static_cast<size_t>(n));
    OPENSSL_free(utf8);
  } else {
    static const char kHex[] = "0123456789ABCDEF";
    value = "#";
    for (int i = 0; i < ASN1_STRING_length(data); ++i) {
      const unsigned char byte = ASN1_STRING_get0_data(data)[i];
      value += kHex[byte >> 4];
      value += kHex[byte & 15];
    }
    return value;
  }
  // A value is wrapped in double quotes when it is empty, starts or ends with a blank, or contains
  // one of the special characters. Example: a"b becomes "a""b", and an empty value becomes "".
  const bool edgeBlank = !value.empty() && (value.front() == ' ' || value.back() == ' ');
  if (!value.empty() && !edgeBlank && value.find_first_of(",+=\"\r\n<>#;") == std::string::npos) return value;
  std::string quoted = "\"";
  for (char c : value) {
    // An embedded quote is doubled so that it cannot be read as the closing quote.
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// The name's components as "KEY=value" joined by ", " (or "; "), a
// multi-valued component's parts by " + "; empty when it does not decode.
std::string lNameText(const BYTE* der, DWORD size, bool semicolons) {
  const unsigned char* cursor = der;
  // A null der yields an empty result without calling the decoder.
  X509_NAME* name = der == nullptr ? nullptr : d2i_X509_NAME(nullptr, &cursor, static_cast<long>(size));
  if (name == nullptr) return {};
  std::string text;
  int lastSet = -1;
  for (int i = 0; i < X509_NAME_entry_count(name); ++i) {
    const X509_NAME_ENTRY* entry = X509_NAME_get_entry(name, i);
    // The set index identifies the RDN. Consecutive entries with the same index form one
    // multi-valued component. Example: CN=a followed by OU=x and OU=y in one set gives "CN=a, OU=x
    // + OU=y".
    const int set = X509_NAME_ENTRY_set(entry);
    if (i > 0) text += set == lastSet ? " + " : (semicolons ? "; " : ", ");
    lastSet = set;
    text += lKey(X509_NAME_ENTRY_get_object(entry)) + "=" + lValue(X509_NAME_ENTRY_get_data(entry));
  }
  X509_NAME_free(name);
  return text;
}

}  // namespace

namespace {

// What a certificate's bytes decode to: the context block's data (the
// encoded bytes first, then the parts in the order of the layout) and the
// CERT_INFO fields that point into it as offsets; valid false when the
// bytes are no certificate (data then holds the encoded bytes alone).
struct Decoded {
  bool valid = false;
  // The input's size. data always begins with exactly these input bytes, which is what lDecodeOnce
  // compares against.
  size_t encodedBytes = 0;
  std::string data;
  // These offsets and lengths are relative to the start of data. CertCreateCertificateContext adds
  // them to the address at which it copies data.
  size_t serialAt = 0, serialBytes = 0, issuerAt = 0, issuerBytes = 0, subjectAt = 0, subjectBytes = 0;
  size_t oidAt = 0, signatureAt = 0, parametersAt = 0, parametersBytes = 0, keyAt = 0, keyBytes = 0;
  DWORD version = 0;
  // Each time is zero when it could not be converted.
  FILETIME notBefore = {0, 0};
  FILETIME notAfter = {0, 0};
};

Decoded lDecode(const BYTE* encoded, DWORD size) {
  Decoded out;
  out.encodedBytes = size;
  Packer packer;
  // The encoded bytes go in first, at offset 0, whether or not the decode succeeds. So data always
  // starts with them, and pbCertEncoded can point at the start of the block's data.
  packer.add(std::string(reinterpret_cast<const char*>(encoded), size));
  const unsigned char* cursor = encoded;
  X509* certificate = d2i_X509(nullptr, &cursor, static_cast<long>(size));
  // A failed parse makes the input invalid, and so do trailing bytes after one certificate.
  if (certificate == nullptr || cursor != encoded + size) {
    X509_free(certificate);
    out.data = std::move(packer.bytes);
    return out;
  }
  // The serial's DER content octets (sign byte included), reversed.
  std::string serial = lDer(X509_get0_serialNumber(certificate), i2d_ASN1_INTEGER);
  // A DER INTEGER is a tag, a length and then the content. A length byte below 0x80 is the length
  // itself; otherwise its low 7 bits count the length bytes that follow. Example: 02 02 12 34 has
  // a 2-byte header and content 12 34, which is stored reversed as 34 12, least significant byte
  // first.
  const size_t header = serial.size() < 2 ? serial.size()
                        : static_cast<unsigned char>(serial[1]) < 0x80
                            ? 2
                            : 2 + (static_cast<unsigned char>(serial[1]) & 0x7F);
  // The erase is capped at the string's size in case the header would run past it.
  serial.erase(0, header < serial.size() ? header : serial.size());
  std::reverse(serial.begin(), serial.end());
  const std::string issuer = lDer(X509_get_issuer_name(certificate), i2d_X509_NAME);
  const std::string subject = lDer(X509_get_subject_name(certificate), i2d_X509_NAME);
  // The public key belongs to the certificate. keyBits and algorithmIdentifier point into it, so
  // they are copied before the X509_free below.
  X509_PUBKEY* publicKey = X509_get_X509_PUBKEY(certificate);
  ASN1_OBJECT* algorithm = nullptr;
  const unsigned char* keyBits = nullptr;
  int keyBytes = 0;
  X509_ALGOR* algorithmIdentifier = nullptr;
  std::string oid;
  std::string parameters;
  if (publicKey != nullptr &&
      X509_PUBKEY_get0_param(&algorithm, &keyBits, &keyBytes, &algorithmIdentifier, publicKey) == 1) {
    char dotted[128];
    const int n = OBJ_obj2txt(dotted, sizeof dotted, algorithm, 1);
    if (n > 0 && n < static_cast<int>(sizeof dotted)) oid = dotted;
    const ASN1_TYPE* parameter = nullptr;
    int parameterType = 0;
    X509_ALGOR_get0(nullptr, &parameterType, reinterpret_cast<const void**>(&parameter), algorithmIdentifier);
    // Only a NULL parameter is kept, as its two-byte DER encoding. Any other parameter type leaves
    // Parameters empty.
    if (parameterType == V_ASN1_NULL) parameters = std::string("\x05\x00", 2);
  }
  std::string signatureOid;
  const X509_ALGOR* signature = nullptr;
  X509_get0_signature(nullptr, &signature, certificate);
  if (signature != nullptr) {
    const ASN1_OBJECT* object = nullptr;
    X509_ALGOR_get0(&object, nullptr, nullptr, signature);
    char dotted[128];
    const int n = object != nullptr ? OBJ_obj2txt(dotted, sizeof dotted, object, 1) : 0;
    if (n > 0 && n < static_cast<int>(sizeof dotted)) signatureOid = dotted;
  }
  // A certificate missing any one of these parts counts as undecodable: valid stays false, and
  // data holds only the encoded bytes.
  if (issuer.empty() || subject.empty() || oid.empty() || signatureOid.empty()) {
    X509_free(certificate);
    out.data = std::move(packer.bytes);
    return out;
  }
  out.valid = true;
  // The order of these adds fixes the layout within data. Each OID is stored with a terminating
  // NUL so that pszObjId can point straight at it.
  out.serialAt = packer.add(serial);
  out.serialBytes = serial.size();
  out.issuerAt = packer.add(issuer);
  out.issuerBytes = issuer.size();
  out.subjectAt = packer.add(subject);
  out.subjectBytes = subject.size();
  out.oidAt = packer.add(oid + std::string(1, '\0'));
  out.signatureAt = packer.add(signatureOid + std::string(1, '\0'));
  out.parametersAt = packer.add(parameters);
  out.parametersBytes = parameters.size();
  out.keyAt = packer.add(std::string(reinterpret_cast<const char*>(keyBits), static_cast<size_t>(keyBytes)));
  out.keyBytes = static_cast<size_t>(keyBytes);
  // X509_get_version returns the zero-based number, so a v3 certificate gives 2.
  out.version = static_cast<DWORD>(X509_get_version(certificate));
  out.notBefore = lFileTime(X509_get0_notBefore(certificate));
  out.notAfter = lFileTime(X509_get0_notAfter(certificate));
  X509_free(certificate);
  out.data = std::move(packer.bytes);
  return out;
}

// The last bytes decoded and what they gave: the same bytes again (the
// certificate file checked at every secure request, a server's chain seen
// again) skip OpenSSL's decoding, whose public-key decoder set-up is most
// of a certificate's cost. Every call still gets a context of its own.
std::mutex gLastLock;
// Holds the last result. It is copied in and out under gLastLock, and its input is recognised by
// encodedBytes together with the leading bytes of data.
Decoded gLast;

Decoded lDecodeOnce(const BYTE* encoded, DWORD size) {
  {
    std::lock_guard<std::mutex> hold(gLastLock);
    // data begins with the encoded bytes, so comparing its first size bytes with the input detects
    // a repeat. Equal sizes guarantee that data holds at least size bytes. The result is returned
    // by copy, so the caller keeps it after the lock is released.
    if (gLast.encodedBytes == size && std::memcmp(gLast.data.data(), encoded, size) == 0) return gLast;
  }
  // Decoding happens outside the lock, so decodes of different certificates do not wait on each
  // other. Two threads racing here may both decode, and the later store to gLast wins.
  Decoded decoded = lDecode(encoded, size);
  std::lock_guard<std::mutex> hold(gLastLock);
  gLast = decoded;
  return decoded;
}

}  // namespace

PCCERT_CONTEXT CertCreateCertificateContext(DWORD encoding, const BYTE* encoded, DWORD size) {
  // The call fails unless the X509_ASN_ENCODING bit is set and the input is non-null and
  // non-empty. Input that does not decode gets CRYPT_E_ASN1_BADTAG below.
  if ((encoding & X509_ASN_ENCODING) == 0 || encoded == nullptr || size == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const Decoded decoded = lDecodeOnce(encoded, size);
  if (!decoded.valid) {
    SetLastError(CRYPT_E_ASN1_BADTAG);
    return nullptr;
  }
  // One allocation holds the block followed by data. Every pointer in the context and its
  // CERT_INFO points into this allocation, so freeing the block releases everything, and the
  // caller's input buffer is not referenced afterwards.
  auto* block = static_cast<ContextBlock*>(::operator new(sizeof(ContextBlock) + decoded.data.size()));
  BYTE* data = reinterpret_cast<BYTE*>(block + 1);
  std::memcpy(data, decoded.data.data(), decoded.data.size());
  block->references = 1;
  CERT_INFO& info = block->info;
  // Zeroed first so that every field not assigned below is zero.
  info = {};
  info.dwVersion = decoded.version;
  info.SerialNumber = {static_cast<DWORD>(decoded.serialBytes), data + decoded.serialAt};
  info.SignatureAlgorithm.pszObjId = reinterpret_cast<char*>(data + decoded.signatureAt);
  info.Issuer = {static_cast<DWORD>(decoded.issuerBytes), data + decoded.issuerAt};
  info.Subject = {static_cast<DWORD>(decoded.subjectBytes), data + decoded.subjectAt};
  info.NotBefore = decoded.notBefore;
  info.NotAfter = decoded.notAfter;
  info.SubjectPublicKeyInfo.Algorithm.pszObjId = reinterpret_cast<char*>(data + decoded.oidAt);
  info.SubjectPublicKeyInfo.Algorithm.Parameters = {static_cast<DWORD>(decoded.parametersBytes),
                                                    data + decoded.parametersAt};
  info.SubjectPublicKeyInfo.PublicKey = {static_cast<DWORD>(decoded.keyBytes), data + decoded.keyAt, 0};
  // pbCertEncoded is data itself, because the encoded bytes sit at offset 0 of data. The size is
  // the caller's size, which equals encodedBytes.
  block->context = {encoding, data, size, &block->info, nullptr};
  std::lock_guard<std::mutex> hold(gContextLock);
  // The context is registered only after every field is set, so no other thread can duplicate or
  // free a half-built context.
  gContexts.insert(&block->context);
  return &block->context;
}

namespace {

// Valid only for pointers that are in gContexts. Both callers check that first, while holding
// gContextLock.
ContextBlock* lBlock(PCCERT_CONTEXT context) {
  return reinterpret_cast<ContextBlock*>(reinterpret_cast<char*>(const_cast<CERT_CONTEXT*>(context)) -
                                         offsetof(ContextBlock, context));
}

}  // namespace

PCCERT_CONTEXT CertDuplicateCertificateContext(PCCERT_CONTEXT context) {
  std::lock_guard<std::mutex> hold(gContextLock);
  // A pointer this file did not hand out, null included, gives null without setting a last error.
  if (gContexts.count(context) == 0) return nullptr;
  ++lBlock(context)->references;
  return context;
}

BOOL CertFreeCertificateContext(PCCERT_CONTEXT context) {
  // Freeing null succeeds, so callers can pass a result that may be null.
  if (context == nullptr) return TRUE;
  std::lock_guard<std::mutex> hold(gContextLock);
  if (gContexts.count(context) == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  ContextBlock* block = lBlock(context);
  // On the last reference, the context is removed from gContexts before the block is deleted.
  if (--block->references == 0) {
    gContexts.erase(context);
    ::operator delete(block);
  }
  return TRUE;
}

// Returns -1 before NotBefore, 1 after NotAfter, and 0 in between, with both ends included. A null
// time means now, and a null info gives 1.
LONG CertVerifyTimeValidity(const FILETIME* time, const CERT_INFO* info) {
  FILETIME now;
  if (time == nullptr) {
    GetSystemTimeAsFileTime(&now);
    time = &now;
  }
  if (info == nullptr) return 1;
  if (CompareFileTime(time, &info->NotBefore) < 0) return -1;
  if (CompareFileTime(time, &info->NotAfter) > 0) return 1;
  return 0;
}

// Returns a count of WCHAR units that includes the terminator. Only the semicolon flag of type is
// read. A wrong encoding, a null name or an undecodable name gives empty text, and so returns 1
// and writes a lone terminator.
DWORD CertNameToStrW(DWORD encoding, const CERT_NAME_BLOB* name, DWORD type, WCHAR* out, DWORD chars) {
  std::string text;
  if ((encoding & X509_ASN_ENCODING) != 0 && name != nullptr)
    text = lNameText(name->pbData, name->cbData, (type & CERT_NAME_STR_SEMICOLON_FLAG) != 0);
  const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  const DWORD needed = static_cast<DWORD>(units) + 1;
  // Called with no buffer, this acts as a size query and writes nothing.
  if (out == nullptr || chars == 0) return needed;
  std::u16string wide(static_cast<size_t>(units), u'\0');
  if (units > 0)
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), units);
  // A buffer that is too small gets truncated text. Example: "CN=a" needs 5 units; with chars 3,
  // it copies "CN", adds the terminator and returns 3.
  const DWORD written = needed < chars ? needed : chars;
  std::memcpy(out, wide.data(), (written - 1) * sizeof(WCHAR));
  out[written - 1] = 0;
  return written;
}

namespace {

// Copies a decoded structure out the CryptoAPI way: size query, too small
// (ERROR_MORE_DATA with the size needed) or written.
BOOL lDeliver(const std::string& bytes, void* out, DWORD* outSize) {
  // outSize must not be null; CryptDecodeObject checks this before calling.
  const DWORD needed = static_cast<DWORD>(bytes.size());
  if (out == nullptr) {
    *outSize = needed;
    return TRUE;
  }
  // When the buffer is too small, the needed size is written back and nothing is copied.
  if (*outSize < needed) {
    *outSize = needed;
    SetLastError(ERROR_MORE_DATA);
    return FALSE;
  }
  std::memcpy(out, bytes.data(), needed);
  *outSize = needed;
  return TRUE;
}

// Pads the number with zero bytes at the high end up to the requested length. The number must fit
// in that length, which lRsaBlob's byte count ensures.
std::string lLittleEndian(const BIGNUM* number, size_t bytes) {
  std::string out(bytes, '\0');
  BN_bn2lebinpad(number, reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(bytes));
  return out;
}

// An RSAPublicKey DER as a PUBLICKEYBLOB; empty when it is not one.
std::string lRsaBlob(const BYTE* der, DWORD size) {
  const unsigned char* cursor = der;
  // With EVP_PKEY_RSA, this parses the bare RSAPublicKey sequence, not a SubjectPublicKeyInfo.
  EVP_PKEY* key = d2i_PublicKey(EVP_PKEY_RSA, nullptr, &cursor, static_cast<long>(size));
  if (key == nullptr) return {};
  BIGNUM* modulus = nullptr;
  BIGNUM* exponent = nullptr;
  std::string blob;
  // Requires that every byte was consumed, that the exponent fits the 32-bit field and that the
  // modulus has at most 16384 bits. Otherwise blob stays empty and the caller reports
  // CRYPT_E_ASN1_BADTAG.
  if (cursor == der + size && EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_N, &modulus) == 1 &&
      EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_E, &exponent) == 1 && BN_num_bits(exponent) <= 32 &&
      BN_num_bits(modulus) <= 16384) {
    // The bit count is rounded up to whole bytes. Example: a 2047-bit modulus has 256 bytes, so it
    // is reported as 2048 bits and written as 256 bytes.
    const DWORD bits = static_cast<DWORD>(BN_num_bytes(modulus)) * 8;
    const BLOBHEADER header = {PUBLICKEYBLOB, CUR_BLOB_VERSION, 0, CALG_RSA_KEYX};
    const RSAPUBKEY rsa = {kRsa1Magic, bits, static_cast<DWORD>(BN_get_word(exponent))};
    // The blob's layout is BLOBHEADER, then RSAPUBKEY, then the modulus least significant byte
    // first.
    blob.append(reinterpret_cast<const char*>(&header), sizeof header);
    blob.append(reinterpret_cast<const char*>(&rsa), sizeof rsa);
    blob += lLittleEndian(modulus, bits / 8);
  }
  BN_free(modulus);
  BN_free(exponent);
  EVP_PKEY_free(key);
  return blob;
}

// A SubjectPublicKeyInfo DER as CERT_PUBLIC_KEY_INFO followed by its data.
std::string lPublicKeyInfo(const BYTE* der, DWORD size) {
  const unsigned char* cursor = der;
  X509_PUBKEY* publicKey = d2i_X509_PUBKEY(nullptr, &cursor, static_cast<long>(size));
  if (publicKey == nullptr) return {};
  ASN1_OBJECT* algorithm = nullptr;
  const unsigned char* keyBits = nullptr;
  int keyBytes = 0;
  std::string out;
  char dotted[128];
  if (cursor == der + size &&
      X509_PUBKEY_get0_param(&algorithm, &keyBits, &keyBytes, nullptr, publicKey) == 1) {
    const int n = OBJ_obj2txt(dotted, sizeof dotted, algorithm, 1);
    if (n > 0 && n < static_cast<int>(sizeof dotted)) {
      // The front of out is reserved and zeroed for the structure. CryptDecodeObject fills it in
      // after copying, because the pointers are only known once the bytes are at the caller's
      // address.
      out.assign(sizeof(CERT_PUBLIC_KEY_INFO), '\0');
      // The n + 1 bytes include the NUL that OBJ_obj2txt wrote, which CryptDecodeObject finds with
      // strlen.
      out.append(dotted, static_cast<size_t>(n) + 1);
      out.append(reinterpret_cast<const char*>(keyBits), static_cast<size_t>(keyBytes));
    }
  }
  X509_PUBKEY_free(publicKey);
  return out;
}

}  // namespace

BOOL CryptDecodeObject(DWORD encoding, const char* structType, const BYTE* encoded, DWORD size, DWORD flags,
                       void* out, DWORD* outSize) {
  // flags must be 0 and outSize non-null. Only the two struct types below are handled; any other
  // type gives ERROR_INVALID_PARAMETER.
  if ((encoding & X509_ASN_ENCODING) == 0 || encoded == nullptr || outSize == nullptr || flags != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // structType is compared as a pointer, so only these exact constants match, not a string that
  // spells the same name.
  if (structType == RSA_CSP_PUBLICKEYBLOB) {
    const std::string blob = lRsaBlob(encoded, size);
    if (blob.empty()) {
      SetLastError(CRYPT_E_ASN1_BADTAG);
      return FALSE;
    }
    return lDeliver(blob, out, outSize);
  }
  if (structType == X509_PUBLIC_KEY_INFO) {
    const std::string decoded = lPublicKeyInfo(encoded, size);
    if (decoded.empty()) {
      SetLastError(CRYPT_E_ASN1_BADTAG);
      return FALSE;
    }
    // A size query (null out) returns TRUE with the size filled in. A short buffer returns FALSE
    // with ERROR_MORE_DATA. Only a full copy goes on to set the pointers, which are absolute, so
    // the caller must not move the buffer afterwards.
    if (!lDeliver(decoded, out, outSize) || out == nullptr) return out == nullptr ? TRUE : FALSE;
    // Point the structure at the copies that follow it.
    BYTE* base = static_cast<BYTE*>(out);
    auto* info = static_cast<CERT_PUBLIC_KEY_INFO*>(out);
    char* oid = reinterpret_cast<char*>(base + sizeof(CERT_PUBLIC_KEY_INFO));
    const size_t oidBytes = std::strlen(oid) + 1;
    *info = {};
    info->Algorithm.pszObjId = oid;
    info->PublicKey.pbData = base + sizeof(CERT_PUBLIC_KEY_INFO) + oidBytes;
    // The key length is the total size minus the structure and minus the OID with its NUL.
    info->PublicKey.cbData = static_cast<DWORD>(decoded.size() - sizeof(CERT_PUBLIC_KEY_INFO) - oidBytes);
    return TRUE;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}
