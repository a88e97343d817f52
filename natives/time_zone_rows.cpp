// The time-zone rows and their ID pool, written by tools/timezones/TimeZoneRows.java;
// do not edit. Row: {pool offset, rawOffset, startTime, endTime, dstSavings (minutes),
// startMonth, startDay, startDayOfWeek, endMonth, endDay, endDayOfWeek}.
#include "natives/time_zone_rows.h"

// clang-format off
const char kVsTimeZoneIdPool[] =
    "GMT\0"
    "UTC\0"
    "America/Adak\0"
    "America/Anchorage\0"
    "AST\0"
    "America/Vancouver\0"
    "America/Tijuana\0"
    "America/Los_Angeles\0"
    "PST\0"
    "America/Dawson_Creek\0"
    "America/Phoenix\0"
    "PNT\0"
    "America/Edmonton\0"
    "America/Mazatlan\0"
    "America/Denver\0"
    "MST\0"
    "America/Belize\0"
    "America/Regina\0"
    "America/Guatemala\0"
    "America/Tegucigalpa\0"
    "America/El_Salvador\0"
    "America/Costa_Rica\0"
    "America/Winnipeg\0"
    "America/Mexico_City\0"
    "America/Chicago\0"
    "CST\0"
    "America/Porto_Acre\0"
    "America/Bogota\0"
    "America/Guayaquil\0"
    "America/Jamaica\0"
    "America/Cayman\0"
    "America/Managua\0"
    "America/Panama\0"
    "America/Lima\0"
    "America/Indianapolis\0"
    "IET\0"
    "America/Nassau\0"
    "America/Montreal\0"
    "America/Havana\0"
    "America/Port-au-Prince\0"
    "America/Grand_Turk\0"
    "America/New_York\0"
    "EST\0"
    "America/Antigua\0"
    "America/Anguilla\0"
    "America/Curacao\0"
    "America/Aruba\0"
    "America/Barbados\0"
    "America/La_Paz\0"
    "America/Manaus\0"
    "America/Dominica\0"
    "America/Santo_Domingo\0"
    "America/Grenada\0"
    "America/Guadeloupe\0"
    "America/Guyana\0"
    "America/St_Kitts\0"
    "America/St_Lucia\0"
    "America/Martinique\0"
    "America/Montserrat\0"
    "America/Puerto_Rico\0"
    "PRT\0"
    "America/Port_of_Spain\0"
    "America/St_Vincent\0"
    "America/Tortola\0"
    "America/St_Thomas\0"
    "America/Caracas\0"
    "America/Cuiaba\0"
    "America/Halifax\0"
    "America/Thule\0"
    "America/Asuncion\0"
    "America/Santiago\0"
    "America/St_Johns\0"
    "CNT\0"
    "America/Fortaleza\0"
    "America/Cayenne\0"
    "America/Paramaribo\0"
    "America/Montevideo\0"
    "America/Buenos_Aires\0"
    "AGT\0"
    "America/Godthab\0"
    "America/Miquelon\0"
    "America/Sao_Paulo\0"
    "BET\0"
    "America/Noronha\0"
    "America/Scoresbysund\0"
    "Antarctica/Palmer\0"
    "Antarctica/Mawson\0"
    "Antarctica/Casey\0"
    "Antarctica/DumontDUrville\0"
    "Antarctica/McMurdo\0"
    "Australia/Perth\0"
    "Australia/Darwin\0"
    "ACT\0"
    "Australia/Adelaide\0"
    "Australia/Brisbane\0"
    "Australia/Sydney\0"
    "AET\0"
    "Australia/Lord_Howe\0"
    "Atlantic/Bermuda\0"
    "Atlantic/Stanley\0"
    "Atlantic/South_Georgia\0"
    "Atlantic/Jan_Mayen\0"
    "Atlantic/Cape_Verde\0"
    "Atlantic/Azores\0"
    "Atlantic/Reykjavik\0"
    "Atlantic/Faeroe\0"
    "Atlantic/Canary\0"
    "Africa/Ouagadougou\0"
    "Africa/Abidjan\0"
    "Africa/Accra\0"
    "Africa/Banjul\0"
    "Africa/Conakry\0"
    "Africa/Bissau\0"
    "Africa/Monrovia\0"
    "Africa/Casablanca\0"
    "Africa/Timbuktu\0"
    "Africa/Nouakchott\0"
    "Atlantic/St_Helena\0"
    "Africa/Freetown\0"
    "Africa/Dakar\0"
    "Africa/Sao_Tome\0"
    "Africa/Lome\0"
    "Africa/Luanda\0"
    "Africa/Porto-Novo\0"
    "Africa/Bangui\0"
    "Africa/Kinshasa\0"
    "Africa/Douala\0"
    "Africa/Libreville\0"
    "Africa/Malabo\0"
    "Africa/Niamey\0"
    "Africa/Lagos\0"
    "Africa/Ndjamena\0"
    "Africa/Tunis\0"
    "Africa/Algiers\0"
    "Africa/Tripoli\0"
    "Africa/Windhoek\0"
    "Africa/Bujumbura\0"
    "Africa/Gaborone\0"
    "Africa/Lubumbashi\0"
    "Africa/Maseru\0"
    "Africa/Blantyre\0"
    "Africa/Maputo\0"
    "Africa/Kigali\0"
    "Africa/Khartoum\0"
    "Africa/Mbabane\0"
    "Africa/Lusaka\0"
    "Africa/Harare\0"
    "CAT\0"
    "Africa/Johannesburg\0"
    "Africa/Cairo\0"
    "ART\0"
    "Africa/Djibouti\0"
    "Africa/Asmera\0"
    "Africa/Addis_Ababa\0"
    "EAT\0"
    "Africa/Nairobi\0"
    "Africa/Mogadishu\0"
    "Africa/Dar_es_Salaam\0"
    "Africa/Kampala\0"
    "Europe/Dublin\0"
    "Europe/Lisbon\0"
    "Europe/London\0"
    "Europe/Andorra\0"
    "Europe/Tirane\0"
    "Europe/Vienna\0"
    "Europe/Brussels\0"
    "Europe/Zurich\0"
    "Europe/Prague\0"
    "Europe/Berlin\0"
    "Europe/Copenhagen\0"
    "Europe/Madrid\0"
    "Europe/Gibraltar\0"
    "Europe/Budapest\0"
    "Europe/Rome\0"
    "Europe/Vaduz\0"
    "Europe/Luxembourg\0"
    "Europe/Monaco\0"
    "Europe/Malta\0"
    "Europe/Amsterdam\0"
    "Europe/Oslo\0"
    "Europe/Warsaw\0"
    "Europe/Stockholm\0"
    "Europe/Belgrade\0"
    "Europe/Paris\0"
    "ECT\0"
    "Europe/Sofia\0"
    "Europe/Minsk\0"
    "Europe/Tallinn\0"
    "Europe/Helsinki\0"
    "Europe/Athens\0"
    "Europe/Vilnius\0"
    "Europe/Riga\0"
    "Europe/Chisinau\0"
    "Europe/Bucharest\0"
    "Europe/Kaliningrad\0"
    "Europe/Kiev\0"
    "Europe/Istanbul\0"
    "EET\0"
    "Europe/Simferopol\0"
    "Europe/Moscow\0"
    "Europe/Samara\0"
    "Asia/Nicosia\0"
    "Asia/Jerusalem\0"
    "Asia/Amman\0"
    "Asia/Beirut\0"
    "Asia/Damascus\0"
    "Asia/Bahrain\0"
    "Asia/Kuwait\0"
    "Asia/Qatar\0"
    "Asia/Aden\0"
    "Asia/Riyadh\0"
    "Asia/Baghdad\0"
    "Asia/Tehran\0"
    "MET\0"
    "Asia/Dubai\0"
    "Asia/Muscat\0"
    "Asia/Yerevan\0"
    "NET\0"
    "Asia/Baku\0"
    "Asia/Aqtau\0"
    "Asia/Kabul\0"
    "Asia/Tbilisi\0"
    "Asia/Dushanbe\0"
    "Asia/Ashkhabad\0"
    "Asia/Tashkent\0"
    "Asia/Karachi\0"
    "PLT\0"
    "Asia/Bishkek\0"
    "Asia/Aqtobe\0"
    "Asia/Yekaterinburg\0"
    "Asia/Calcutta\0"
    "IST\0"
    "Asia/Katmandu\0"
    "Asia/Thimbu\0"
    "Asia/Colombo\0"
    "Asia/Dacca\0"
    "BST\0"
    "Asia/Alma-Ata\0"
    "Asia/Novosibirsk\0"
    "Asia/Rangoon\0"
    "Asia/Jakarta\0"
    "Asia/Phnom_Penh\0"
    "Asia/Vientiane\0"
    "Asia/Saigon\0"
    "VST\0"
    "Asia/Bangkok\0"
    "Asia/Krasnoyarsk\0"
    "Asia/Brunei\0"
    "Asia/Hong_Kong\0"
    "Asia/Ujung_Pandang\0"
    "Asia/Ishigaki\0"
    "Asia/Macao\0"
    "Asia/Kuala_Lumpur\0"
    "Asia/Manila\0"
    "Asia/Singapore\0"
    "Asia/Taipei\0"
    "Asia/Shanghai\0"
    "CTT\0"
    "Asia/Ulan_Bator\0"
    "Asia/Irkutsk\0"
    "Asia/Jayapura\0"
    "Asia/Pyongyang\0"
    "Asia/Seoul\0"
    "Asia/Tokyo\0"
    "JST\0"
    "Asia/Yakutsk\0"
    "Asia/Vladivostok\0"
    "Asia/Magadan\0"
    "Asia/Kamchatka\0"
    "Asia/Anadyr\0"
    "Indian/Comoro\0"
    "Indian/Antananarivo\0"
    "Indian/Mayotte\0"
    "Indian/Mauritius\0"
    "Indian/Reunion\0"
    "Indian/Mahe\0"
    "Indian/Kerguelen\0"
    "Indian/Chagos\0"
    "Indian/Maldives\0"
    "Indian/Cocos\0"
    "Indian/Christmas\0"
    "Pacific/Palau\0"
    "Pacific/Truk\0"
    "Pacific/Guam\0"
    "Pacific/Saipan\0"
    "Pacific/Port_Moresby\0"
    "Pacific/Ponape\0"
    "Pacific/Efate\0"
    "Pacific/Guadalcanal\0"
    "SST\0"
    "Pacific/Noumea\0"
    "Pacific/Niue\0"
    "Pacific/Apia\0"
    "MIT\0"
    "Pacific/Pago_Pago\0"
    "Pacific/Tahiti\0"
    "Pacific/Fakaofo\0"
    "Pacific/Honolulu\0"
    "HST\0"
    "Pacific/Rarotonga\0"
    "Pacific/Marquesas\0"
    "Pacific/Gambier\0"
    "Pacific/Pitcairn\0"
    "Pacific/Galapagos\0"
    "Pacific/Easter\0"
    "Pacific/Norfolk\0"
    "Pacific/Kosrae\0"
    "Pacific/Tarawa\0"
    "Pacific/Majuro\0"
    "Pacific/Nauru\0"
    "Pacific/Funafuti\0"
    "Pacific/Wake\0"
    "Pacific/Wallis\0"
    "Pacific/Fiji\0"
    "Pacific/Auckland\0"
    "NST\0"
    "Pacific/Chatham\0"
    "Pacific/Enderbury\0"
    "Pacific/Tongatapu\0"
    "Pacific/Kiritimati";

const VsTimeZoneRow kVsTimeZoneRows[kVsTimeZoneRowCount] = {
    {   0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 0 GMT
    {   4,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 1 UTC
    {   8, -600,  120,  120,   60,    3,    1,   -1,    9,   -1,    1},  // 2 America/Adak
    {  21, -540,  120,  120,   60,    3,    1,   -1,    9,   -1,    1},  // 3 America/Anchorage
    {  39, -540,  120,  120,   60,    3,    1,   -1,    9,   -1,    1},  // 4 AST
    {  43, -480,  120,  120,   60,    3,    1,   -1,    9,   -1,    1},  // 5 America/Vancouver
    {  61, -480,  120,  120,   60,    3,    1,   -1,    9,   -1,    1},  // 6 America/Tijuana
    {  77, -480,  120,  120,   60,    3,    1,   -1,    9,   -1,    1},  // 7 America/Los_Angeles
    {  97, -480,  120,  120,   60,    3,    1,   -1,    9,   -1,    1},  // 8 PST
    { 101, -420,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 9 America/Dawson_Creek
    { 122, -420,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 10 America/Phoenix
    { 138, -420,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 11 PNT
    { 142, -420,  120,  120,   60,    3,    1,   -1,    9,   -1,    1},  // 12 America/Edmonton
    { 159, -420,  120,  120,   60,    3,    1,   -1,    9,   -1,    1},  // 13 America/Mazatlan
    { 176, -420,  120,  120,   60,    3,    1,   -1,    9,   -1,    1},  // 14 America/Denver
    { 191, -420,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 15 MST
    { 195, -360,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 16 America/Belize
    { 210, -360,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 17 America/Regina
    { 225, -360,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 18 America/Guatemala
    { 243, -360,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 19 America/Tegucigalpa
    { 263, -360,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 20 America/El_Salvador
    { 283, -360,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 21 America/Costa_Rica
    { 302, -360,  120,  180,   60,    3,    1,   -1,    9,   -1,    1},  // 22 America/Winnipeg
    { 319, -360,  120,  120,   60,    3,    1,   -1,    9,   -1,    1},  // 23 America/Mexico_City
    { 339, -360,  120,  120,   60,    3,    1,   -1,    9,   -1,    1},  // 24 America/Chicago
    { 355, -360,  120,  120,   60,    3,    1,   -1,    9,   -1,    1},  // 25 CST
    { 359, -300,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 26 America/Porto_Acre
    { 378, -300,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 27 America/Bogota
    { 393, -300,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 28 America/Guayaquil
    { 411, -300,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 29 America/Jamaica
    { 427, -300,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 30 America/Cayman
    { 442, -360,    0,    0,   60,    3,    8,   -1,    9,    1,   -1},  // 31 America/Managua
    { 458, -300,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 32 America/Panama
    { 473, -300,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 33 America/Lima
    { 486, -300,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 34 America/Indianapolis
    { 507, -300,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 35 IET
    { 511, -300,  120,  120,   60,    3,    1,   -1,    9,   -1,    1},  // 36 America/Nassau
    { 526, -300,  120,  120,   60,    3,    1,   -1,    9,   -1,    1},  // 37 America/Montreal
    { 543, -300,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 38 America/Havana
    { 558, -300,    0,    0,   60,    3,    1,   -1,    9,   -1,    1},  // 39 America/Port-au-Prince
    { 581, -300,  120,  120,   60,    3,    1,   -1,    9,   -1,    1},  // 40 America/Grand_Turk
    { 600, -300,  120,  120,   60,    3,    1,   -1,    9,   -1,    1},  // 41 America/New_York
    { 617, -300,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 42 EST
    { 621, -240,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 43 America/Antigua
    { 637, -240,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 44 America/Anguilla
    { 654, -240,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 45 America/Curacao
    { 670, -240,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 46 America/Aruba
    { 684, -240,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 47 America/Barbados
    { 701, -240,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 48 America/La_Paz
    { 716, -240,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 49 America/Manaus
    { 731, -240,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 50 America/Dominica
    { 748, -240,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 51 America/Santo_Domingo
    { 770, -240,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 52 America/Grenada
    { 786, -240,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 53 America/Guadeloupe
    { 805, -240,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 54 America/Guyana
    { 820, -240,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 55 America/St_Kitts
    { 837, -240,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 56 America/St_Lucia
    { 854, -240,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 57 America/Martinique
    { 873, -240,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 58 America/Montserrat
    { 892, -240,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 59 America/Puerto_Rico
    { 912, -240,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 60 PRT
    { 916, -240,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 61 America/Port_of_Spain
    { 938, -240,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 62 America/St_Vincent
    { 957, -240,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 63 America/Tortola
    { 973, -240,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 64 America/St_Thomas
    { 991, -240,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 65 America/Caracas
    {1007, -240,    0,    0,   60,    9,   15,   -1,    1,   15,   -1},  // 66 America/Cuiaba
    {1022, -240,  120,  120,   60,    3,    1,   -1,    9,   -1,    1},  // 67 America/Halifax
    {1038, -240,  120,  120,   60,    3,    1,   -1,    9,   -1,    1},  // 68 America/Thule
    {1052, -240,    0,    0,   60,    9,   15,   -1,    2,    8,   -1},  // 69 America/Asuncion
    {1069, -240,    0,    0,   60,    9,    8,   -1,    2,    8,   -1},  // 70 America/Santiago
    {1086, -210,    1,    1,   60,    3,    1,   -1,    9,   -1,    1},  // 71 America/St_Johns
    {1103, -210,    1,    1,   60,    3,    1,   -1,    9,   -1,    1},  // 72 CNT
    {1107, -180,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 73 America/Fortaleza
    {1125, -180,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 74 America/Cayenne
    {1141, -180,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 75 America/Paramaribo
    {1160, -180,  120,  120,   60,    9,    8,   -1,    2,   -1,    1},  // 76 America/Montevideo
    {1179, -180,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 77 America/Buenos_Aires
    {1200, -180,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 78 AGT
    {1204, -180, 1320, 1380,   60,    2,   -1,    7,    9,   -1,    7},  // 79 America/Godthab
    {1220, -180,  120,  120,   60,    3,    1,   -1,    9,   -1,    1},  // 80 America/Miquelon
    {1237, -180,    0,    0,   60,    9,    1,   -1,    1,   11,   -1},  // 81 America/Sao_Paulo
    {1255, -180,    0,    0,   60,    9,   15,   -1,    1,   15,   -1},  // 82 BET
    {1259, -120,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 83 America/Noronha
    {1275,  -60,    0,   60,   60,    2,   -1,    1,    9,   -1,    1},  // 84 America/Scoresbysund
    {1296, -240,    0,    0,   60,    9,    8,   -1,    2,    8,   -1},  // 85 Antarctica/Palmer
    {1314,  360,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 86 Antarctica/Mawson
    {1332,  480,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 87 Antarctica/Casey
    {1349,  600,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 88 Antarctica/DumontDUrville
    {1375,  720,  120,  180,   60,    9,    1,   -1,    2,   15,   -1},  // 89 Antarctica/McMurdo
    {1394,  480,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 90 Australia/Perth
    {1410,  570,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 91 Australia/Darwin
    {1427,  570,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 92 ACT
    {1431,  570,  120,  180,   60,    9,   -1,    1,    2,   -1,    1},  // 93 Australia/Adelaide
    {1450,  600,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 94 Australia/Brisbane
    {1469,  600,  120,  180,   60,    9,   -1,    1,    2,   -1,    1},  // 95 Australia/Sydney
    {1486,  600,  120,  180,   60,    9,   -1,    1,    2,   -1,    1},  // 96 AET
    {1490,  630,  120,  120,   30,    9,   -1,    1,    2,   -1,    1},  // 97 Australia/Lord_Howe
    {1510, -240,  120,  120,   60,    3,    1,   -1,    9,   -1,    1},  // 98 Atlantic/Bermuda
    {1527, -240,  120,  120,   60,    8,    1,   -1,    3,   15,   -1},  // 99 Atlantic/Stanley
    {1544, -120,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 100 Atlantic/South_Georgia
    {1567,   60,  120,  180,   60,    2,   -1,    1,    9,   -1,    1},  // 101 Atlantic/Jan_Mayen
    {1586,  -60,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 102 Atlantic/Cape_Verde
    {1606,  -60,    0,   60,   60,    2,   -1,    1,    9,   -1,    1},  // 103 Atlantic/Azores
    {1622,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 104 Atlantic/Reykjavik
    {1641,    0,   60,  120,   60,    2,   -1,    1,    9,   -1,    1},  // 105 Atlantic/Faeroe
    {1657,    0,   60,  120,   60,    2,   -1,    1,    9,   -1,    1},  // 106 Atlantic/Canary
    {1673,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 107 Africa/Ouagadougou
    {1692,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 108 Africa/Abidjan
    {1707,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 109 Africa/Accra
    {1720,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 110 Africa/Banjul
    {1734,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 111 Africa/Conakry
    {1749,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 112 Africa/Bissau
    {1763,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 113 Africa/Monrovia
    {1779,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 114 Africa/Casablanca
    {1797,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 115 Africa/Timbuktu
    {1813,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 116 Africa/Nouakchott
    {1831,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 117 Atlantic/St_Helena
    {1850,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 118 Africa/Freetown
    {1866,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 119 Africa/Dakar
    {1879,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 120 Africa/Sao_Tome
    {1895,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 121 Africa/Lome
    {1907,   60,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 122 Africa/Luanda
    {1921,   60,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 123 Africa/Porto-Novo
    {1939,   60,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 124 Africa/Bangui
    {1953,   60,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 125 Africa/Kinshasa
    {1969,   60,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 126 Africa/Douala
    {1983,   60,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 127 Africa/Libreville
    {2001,   60,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 128 Africa/Malabo
    {2015,   60,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 129 Africa/Niamey
    {2029,   60,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 130 Africa/Lagos
    {2042,   60,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 131 Africa/Ndjamena
    {2058,   60,    0,  120,   60,    4,    1,   -1,    8,   -1,    6},  // 132 Africa/Tunis
    {2071,   60,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 133 Africa/Algiers
    {2086,  120,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 134 Africa/Tripoli
    {2101,   60,  120,  120,   60,    8,    1,   -1,    3,    1,   -1},  // 135 Africa/Windhoek
    {2117,  120,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 136 Africa/Bujumbura
    {2134,  120,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 137 Africa/Gaborone
    {2150,  120,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 138 Africa/Lubumbashi
    {2168,  120,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 139 Africa/Maseru
    {2182,  120,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 140 Africa/Blantyre
    {2198,  120,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 141 Africa/Maputo
    {2212,  120,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 142 Africa/Kigali
    {2226,  180,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 143 Africa/Khartoum
    {2242,  120,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 144 Africa/Mbabane
    {2257,  120,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 145 Africa/Lusaka
    {2271,  120,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 146 Africa/Harare
    {2285,  120,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 147 CAT
    {2289,  120,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 148 Africa/Johannesburg
    {2309,  120,    0,    0,   60,    3,   -1,    6,    8,   -1,    6},  // 149 Africa/Cairo
    {2322,  120,    0,    0,   60,    3,   -1,    6,    8,   -1,    6},  // 150 ART
    {2326,  180,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 151 Africa/Djibouti
    {2342,  180,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 152 Africa/Asmera
    {2356,  180,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 153 Africa/Addis_Ababa
    {2375,  180,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 154 EAT
    {2379,  180,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 155 Africa/Nairobi
    {2394,  180,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 156 Africa/Mogadishu
    {2411,  180,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 157 Africa/Dar_es_Salaam
    {2432,  180,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 158 Africa/Kampala
    {2447,    0,   60,  120,   60,    2,   -1,    1,    9,   -1,    1},  // 159 Europe/Dublin
    {2461,    0,   60,  120,   60,    2,   -1,    1,    9,   -1,    1},  // 160 Europe/Lisbon
    {2475,    0,   60,   60,   60,    2,   -1,    1,    9,   -1,    1},  // 161 Europe/London
    {2489,   60,  120,  180,   60,    2,   -1,    1,    9,   -1,    1},  // 162 Europe/Andorra
    {2504,   60,  120,  180,   60,    2,   -1,    1,    9,   -1,    1},  // 163 Europe/Tirane
    {2518,   60,  120,  180,   60,    2,   -1,    1,    9,   -1,    1},  // 164 Europe/Vienna
    {2532,   60,  120,  180,   60,    2,   -1,    1,    9,   -1,    1},  // 165 Europe/Brussels
    {2548,   60,  120,  180,   60,    2,   -1,    1,    9,   -1,    1},  // 166 Europe/Zurich
    {2562,   60,  120,  180,   60,    2,   -1,    1,    9,   -1,    1},  // 167 Europe/Prague
    {2576,   60,  120,  180,   60,    2,   -1,    1,    9,   -1,    1},  // 168 Europe/Berlin
    {2590,   60,  120,  180,   60,    2,   -1,    1,    9,   -1,    1},  // 169 Europe/Copenhagen
    {2608,   60,  120,  180,   60,    2,   -1,    1,    9,   -1,    1},  // 170 Europe/Madrid
    {2622,   60,  120,  180,   60,    2,   -1,    1,    9,   -1,    1},  // 171 Europe/Gibraltar
    {2639,   60,  120,  180,   60,    2,   -1,    1,    9,   -1,    1},  // 172 Europe/Budapest
    {2655,   60,  120,  180,   60,    2,   -1,    1,    9,   -1,    1},  // 173 Europe/Rome
    {2667,   60,  120,  180,   60,    2,   -1,    1,    9,   -1,    1},  // 174 Europe/Vaduz
    {2680,   60,  120,  180,   60,    2,   -1,    1,    9,   -1,    1},  // 175 Europe/Luxembourg
    {2698,   60,  120,  180,   60,    2,   -1,    1,    9,   -1,    1},  // 176 Europe/Monaco
    {2712,   60,  120,  180,   60,    2,   -1,    1,    9,   -1,    1},  // 177 Europe/Malta
    {2725,   60,  120,  180,   60,    2,   -1,    1,    9,   -1,    1},  // 178 Europe/Amsterdam
    {2742,   60,  120,  180,   60,    2,   -1,    1,    9,   -1,    1},  // 179 Europe/Oslo
    {2754,   60,  120,  180,   60,    2,   -1,    1,    9,   -1,    1},  // 180 Europe/Warsaw
    {2768,   60,  120,  180,   60,    2,   -1,    1,    9,   -1,    1},  // 181 Europe/Stockholm
    {2785,   60,  120,  180,   60,    2,   -1,    1,    9,   -1,    1},  // 182 Europe/Belgrade
    {2801,   60,  120,  180,   60,    2,   -1,    1,    9,   -1,    1},  // 183 Europe/Paris
    {2814,   60,  120,  180,   60,    2,   -1,    1,    9,   -1,    1},  // 184 ECT
    {2818,  120,  180,  240,   60,    2,   -1,    1,    9,   -1,    1},  // 185 Europe/Sofia
    {2831,  120,  120,  180,   60,    2,   -1,    1,    9,   -1,    1},  // 186 Europe/Minsk
    {2844,  120,  180,  240,   60,    2,   -1,    1,    9,   -1,    1},  // 187 Europe/Tallinn
    {2859,  120,  180,  240,   60,    2,   -1,    1,    9,   -1,    1},  // 188 Europe/Helsinki
    {2875,  120,  180,  240,   60,    2,   -1,    1,    9,   -1,    1},  // 189 Europe/Athens
    {2889,  120,  180,  240,   60,    2,   -1,    1,    9,   -1,    1},  // 190 Europe/Vilnius
    {2904,  120,  180,  240,   60,    2,   -1,    1,    9,   -1,    1},  // 191 Europe/Riga
    {2916,  120,  120,  180,   60,    2,   -1,    1,    9,   -1,    1},  // 192 Europe/Chisinau
    {2932,  120,  180,  240,   60,    2,   -1,    1,    9,   -1,    1},  // 193 Europe/Bucharest
    {2949,  120,  120,  180,   60,    2,   -1,    1,    9,   -1,    1},  // 194 Europe/Kaliningrad
    {2968,  120,  180,  240,   60,    2,   -1,    1,    9,   -1,    1},  // 195 Europe/Kiev
    {2980,  120,   60,  120,   60,    2,   -1,    1,    9,   -1,    1},  // 196 Europe/Istanbul
    {2996,  120,  180,  240,   60,    2,   -1,    1,    9,   -1,    1},  // 197 EET
    {3000,  120,  180,  240,   60,    2,   -1,    1,    9,   -1,    1},  // 198 Europe/Simferopol
    {3018,  180,  120,  180,   60,    2,   -1,    1,    9,   -1,    1},  // 199 Europe/Moscow
    {3032,  240,  120,  180,   60,    2,   -1,    1,    9,   -1,    1},  // 200 Europe/Samara
    {3046,  120,  180,  240,   60,    2,   -1,    1,    9,   -1,    1},  // 201 Asia/Nicosia
    {3059,  120,  120,  120,   60,    3,    1,   -6,    9,    8,   -1},  // 202 Asia/Jerusalem
    {3074,  120,    0,   60,   60,    3,    1,   -6,    8,   -1,    6},  // 203 Asia/Amman
    {3085,  120,    0,    0,   60,    2,   -1,    1,    9,   -1,    1},  // 204 Asia/Beirut
    {3097,  120,    0,    0,   60,    3,    1,   -6,    9,    1,   -7},  // 205 Asia/Damascus
    {3111,  180,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 206 Asia/Bahrain
    {3124,  180,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 207 Asia/Kuwait
    {3136,  180,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 208 Asia/Qatar
    {3147,  180,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 209 Asia/Aden
    {3157,  180,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 210 Asia/Riyadh
    {3169,  180,  180,  240,   60,    3,    1,   -6,    9,    1,   -7},  // 211 Asia/Baghdad
    {3182,  210,    0,    0,   60,    2,   22,   -3,    8,   22,   -5},  // 212 Asia/Tehran
    {3194,   60,  120,  180,   60,    2,   -1,    1,    9,   -1,    1},  // 213 MET
    {3198,  240,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 214 Asia/Dubai
    {3209,  240,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 215 Asia/Muscat
    {3221,  240,  120,  180,   60,    2,   -1,    1,    9,   -1,    1},  // 216 Asia/Yerevan
    {3234,  240,  120,  180,   60,    2,   -1,    1,    9,   -1,    1},  // 217 NET
    {3238,  240,  240,  300,   60,    2,   -1,    1,    9,   -1,    1},  // 218 Asia/Baku
    {3248,  300,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 219 Asia/Aqtau
    {3259,  270,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 220 Asia/Kabul
    {3270,  240,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 221 Asia/Tbilisi
    {3283,  300,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 222 Asia/Dushanbe
    {3297,  300,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 223 Asia/Ashkhabad
    {3312,  300,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 224 Asia/Tashkent
    {3326,  300,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 225 Asia/Karachi
    {3339,  300,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 226 PLT
    {3343,  360,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 227 Asia/Bishkek
    {3356,  300,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 228 Asia/Aqtobe
    {3368,  300,  120,  180,   60,    2,   -1,    1,    9,   -1,    1},  // 229 Asia/Yekaterinburg
    {3387,  330,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 230 Asia/Calcutta
    {3401,  330,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 231 IST
    {3405,  345,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 232 Asia/Katmandu
    {3419,  360,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 233 Asia/Thimbu
    {3431,  360,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 234 Asia/Colombo
    {3444,  360,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 235 Asia/Dacca
    {3455,  360,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 236 BST
    {3459,  360,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 237 Asia/Alma-Ata
    {3473,  360,  120,  180,   60,    2,   -1,    1,    9,   -1,    1},  // 238 Asia/Novosibirsk
    {3490,  390,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 239 Asia/Rangoon
    {3503,  420,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 240 Asia/Jakarta
    {3516,  420,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 241 Asia/Phnom_Penh
    {3532,  420,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 242 Asia/Vientiane
    {3547,  420,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 243 Asia/Saigon
    {3559,  420,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 244 VST
    {3563,  420,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 245 Asia/Bangkok
    {3576,  420,  120,  180,   60,    2,   -1,    1,    9,   -1,    1},  // 246 Asia/Krasnoyarsk
    {3593,  480,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 247 Asia/Brunei
    {3605,  480,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 248 Asia/Hong_Kong
    {3620,  480,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 249 Asia/Ujung_Pandang
    {3639,  540,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 250 Asia/Ishigaki
    {3653,  480,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 251 Asia/Macao
    {3664,  480,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 252 Asia/Kuala_Lumpur
    {3682,  480,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 253 Asia/Manila
    {3694,  480,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 254 Asia/Singapore
    {3709,  480,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 255 Asia/Taipei
    {3721,  480,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 256 Asia/Shanghai
    {3735,  480,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 257 CTT
    {3739,  480,  120,  120,   60,    2,   -1,    7,    8,   -1,    7},  // 258 Asia/Ulan_Bator
    {3755,  480,  120,  180,   60,    2,   -1,    1,    9,   -1,    1},  // 259 Asia/Irkutsk
    {3768,  540,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 260 Asia/Jayapura
    {3782,  540,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 261 Asia/Pyongyang
    {3797,  540,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 262 Asia/Seoul
    {3808,  540,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 263 Asia/Tokyo
    {3819,  540,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 264 JST
    {3823,  540,  120,  180,   60,    2,   -1,    1,    9,   -1,    1},  // 265 Asia/Yakutsk
    {3836,  600,  120,  180,   60,    2,   -1,    1,    9,   -1,    1},  // 266 Asia/Vladivostok
    {3853,  660,  120,  180,   60,    2,   -1,    1,    9,   -1,    1},  // 267 Asia/Magadan
    {3866,  720,  120,  180,   60,    2,   -1,    1,    9,   -1,    1},  // 268 Asia/Kamchatka
    {3881,  720,  120,  180,   60,    2,   -1,    1,    9,   -1,    1},  // 269 Asia/Anadyr
    {3893,  180,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 270 Indian/Comoro
    {3907,  180,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 271 Indian/Antananarivo
    {3927,  180,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 272 Indian/Mayotte
    {3942,  240,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 273 Indian/Mauritius
    {3959,  240,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 274 Indian/Reunion
    {3974,  240,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 275 Indian/Mahe
    {3986,  300,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 276 Indian/Kerguelen
    {4003,  360,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 277 Indian/Chagos
    {4017,  300,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 278 Indian/Maldives
    {4033,  390,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 279 Indian/Cocos
    {4046,  420,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 280 Indian/Christmas
    {4063,  540,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 281 Pacific/Palau
    {4077,  600,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 282 Pacific/Truk
    {4090,  600,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 283 Pacific/Guam
    {4103,  600,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 284 Pacific/Saipan
    {4118,  600,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 285 Pacific/Port_Moresby
    {4139,  660,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 286 Pacific/Ponape
    {4154,  660,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 287 Pacific/Efate
    {4168,  660,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 288 Pacific/Guadalcanal
    {4188,  660,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 289 SST
    {4192,  660,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 290 Pacific/Noumea
    {4207, -660,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 291 Pacific/Niue
    {4220, -660,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 292 Pacific/Apia
    {4233, -660,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 293 MIT
    {4237, -660,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 294 Pacific/Pago_Pago
    {4255, -600,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 295 Pacific/Tahiti
    {4270, -660,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 296 Pacific/Fakaofo
    {4286, -600,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 297 Pacific/Honolulu
    {4303, -600,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 298 HST
    {4307, -600,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 299 Pacific/Rarotonga
    {4325, -570,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 300 Pacific/Marquesas
    {4343, -540,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 301 Pacific/Gambier
    {4359, -480,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 302 Pacific/Pitcairn
    {4376, -360,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 303 Pacific/Galapagos
    {4394, -360, 1320, 1320,   60,    9,    8,   -7,    2,    8,   -7},  // 304 Pacific/Easter
    {4409,  690,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 305 Pacific/Norfolk
    {4425,  660,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 306 Pacific/Kosrae
    {4440,  720,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 307 Pacific/Tarawa
    {4455,  720,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 308 Pacific/Majuro
    {4470,  720,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 309 Pacific/Nauru
    {4484,  720,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 310 Pacific/Funafuti
    {4501,  720,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 311 Pacific/Wake
    {4514,  720,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 312 Pacific/Wallis
    {4529,  720,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 313 Pacific/Fiji
    {4542,  720,  120,  180,   60,    9,    1,   -1,    2,   15,   -1},  // 314 Pacific/Auckland
    {4559,  720,  120,  180,   60,    9,    1,   -1,    2,   15,   -1},  // 315 NST
    {4563,  765,  165,  225,   60,    9,    1,   -1,    2,   15,   -1},  // 316 Pacific/Chatham
    {4579,  780,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 317 Pacific/Enderbury
    {4597,  780,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 318 Pacific/Tongatapu
    {4615,  840,    0,    0,    0,    0,    0,    0,    0,    0,    0},  // 319 Pacific/Kiritimati
};
// clang-format on

static_assert(sizeof(kVsTimeZoneIdPool) == 4634);
