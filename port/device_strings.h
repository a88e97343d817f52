// The string resources the device functions load from the program that
// runs the VM: the texts of the platform-request question. The program's
// resource script includes this header (directives only, as the resource
// compiler reads them) and gives the strings.
#pragma once

#define IDS_JSC_EXTAPP_CONFIRM_HTTP_MSG 2
#define IDS_JSC_EXTAPP_CONFIRM_TEL_MSG 3
#define EXTAPP_WINDOW_TITLE 4
