// The TLS tests' fixture (see trusted_pki.h).
#include "port/tests/trusted_pki.h"

#include "ce/crypt/wincrypt.h"
#include "tools/testport/test_port_events.h"

// The PKI is built once, on first use, and shared by every TLS test.
const VsTestPki& TrustedPkiTest::pki() {
  static const VsTestPki made = vsTestPki_make();
  return made;
}

// Each test starts with an empty event record and with the test CA added to the ROOT certificate
// store.
void TrustedPkiTest::SetUp() {
  vsTestPortEvents_reset();
  ASSERT_EQ(vsCertStore_add("ROOT", reinterpret_cast<const BYTE*>(pki().ca.data()),
                            static_cast<DWORD>(pki().ca.size())),
            ERROR_SUCCESS);
}
