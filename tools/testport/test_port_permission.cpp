// The permission stand-ins of the test port (see test_port.h): a device
// without a policy, so the count is 0 and every permission is denied. They
// are weak: a program that links the x86-64 permission port whole
// (port_permission) gets the port's functions.
#include "port/midp20_permission.h"

#define VS_STAND_IN __attribute__((weak))

VS_STAND_IN int32_t JkMidp20PermissionInitStates() { return -1; }
VS_STAND_IN int32_t JkMidp20PermissionFiniStates() { return 0; }
VS_STAND_IN int32_t JkMidp20PermissionGetNumPermissions() { return 0; }
VS_STAND_IN int32_t JkMidp20PermissionGetPermissionName(int32_t, uint16_t*) { return -1; }
VS_STAND_IN int32_t JkMidp20PermissionGetState(int32_t) { return -1; }
VS_STAND_IN int32_t JkMidp20PermissionGetInteractionModes(int32_t) { return -1; }
VS_STAND_IN int32_t JkMidp20PermissionBeginModifyStates() { return 0; }
VS_STAND_IN int32_t JkMidp20PermissionEndModifyStates() { return -1; }
VS_STAND_IN int32_t JkMidp20PermissionSetState(int32_t, int32_t) { return -1; }
VS_STAND_IN int32_t JkMidp20PermissionGetTitle(int32_t, uint16_t*) { return -1; }
VS_STAND_IN int32_t JkMidp20PermissionGetMessage(int32_t, const uint16_t*, int32_t, uint16_t*, int32_t) {
  return -1;
}
VS_STAND_IN int32_t JkMidp20PermissionGetAlertTitle(uint16_t*) { return -1; }
VS_STAND_IN int32_t JkMidp20PermissionGetAlertMessage(uint16_t*) { return -1; }
VS_STAND_IN int32_t JkMidp20PermissionGetExclusiveChoices(uint16_t*, int32_t*, uint16_t*, int32_t*) {
  return -1;
}
VS_STAND_IN int32_t JkMidp20PermissionSetExclusiveChoice(int32_t) { return -1; }
VS_STAND_IN void JkMidp20PermissionSetCompatibilityTest(int32_t) {}
