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

// Property-sheet pages: two of the same font, one wider in a popup's style, and a tab title.
#define IDD_PAGE_GENERAL 150
#define IDD_PAGE_PAPER 151
#define IDD_PAGE_WIDE 152
#define IDC_PAGE_NAME 1201
#define IDC_PAGE_COPIES 1202
#define IDC_PAGE_DUPLEX 1203
#define IDS_PAGE_TITLE 21

#define IDB_SWATCH 200
#define IDB_MONO 201
#define IDB_NIBBLES 202
#define IDB_BYTES_TOPDOWN 203
#define IDB_QUADS 204
#define IDB_TRUNCATED 205
#define IDI_MARKER 300
#define IDI_DUO 301
#define IDI_BROKEN 302
#define IDR_TABLE 400

#endif
