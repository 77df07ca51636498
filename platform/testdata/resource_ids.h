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

#define IDB_SWATCH 200
#define IDI_MARKER 300
#define IDR_TABLE 400

#endif
