// Ids of the platform tests' resource library, shared by the script and the tests.
#ifndef PLV_TEST_RESOURCE_IDS_H
#define PLV_TEST_RESOURCE_IDS_H

#define IDS_FIRST 1
#define IDS_GREETING 17
#define IDS_EMPTY 18
#define IDS_ESCAPES 19
#define IDS_LONG 4011
#define IDS_HIGHEST 65535
#define IDS_SECOND_LANGUAGE 20

#define IDD_OPTIONS 140
#define IDC_NAME 1001
#define IDC_COPIES 1002
#define IDC_DUPLEX 1003
#define IDC_TRAYS 1004
#define IDC_PICTURE 1005
#define IDC_SPIN 1006

#define IDD_CONTROLS 141
#define IDD_BROKEN 142
#define IDC_LABEL 1101
#define IDC_USER 1102
#define IDC_COUNT 1103
#define IDC_COUNT_SPIN 1104
#define IDC_SIZES 1105
#define IDC_PORTRAIT 1106
#define IDC_LANDSCAPE 1107
#define IDC_TWO_SIDED 1108
#define IDC_DISABLED 1109
#define IDC_SLIDER 1110
#define IDC_HIDDEN 1111

#define IDB_SWATCH 200
#define IDI_MARKER 300
#define IDR_TABLE 400

#endif
