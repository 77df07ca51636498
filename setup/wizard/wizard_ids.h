#pragma once
// The ids of the installer's resources and controls, shared by its script and its code.

#define IDD_WELCOME_PAGE 106
#define IDD_CHOICE_PAGE 107
#define IDD_OPTIONS_PAGE 108
#define IDD_RUN_PAGE 110
#define IDD_FINISH_PAGE 111
#define IDD_ADDRESS 135

#define IDB_WELCOME 131
#define IDB_SIDE 138
#define IDB_BACKGROUND 143

#define IDC_DESCRIPTION 1003
#define IDC_PROGRESS 1004
#define IDC_FROM 1015
#define IDC_TO 1016
#define IDC_ADD 1023
#define IDC_REMOVE 1024
#define IDC_LOCAL 1025
#define IDC_NETWORK 1026
#define IDC_LOCAL_SCAN 1027
#define IDC_NETWORK_SCAN 1028
// Page 3's group "选择操作", page 4's status label.
#define IDC_OPERATION 1029
#define IDC_RESULT 1030
#define IDC_ADDRESS_FIELDS 1031
#define IDC_RESTART 1034
#define IDC_NOTE 1035
#define IDC_HINT 1036
#define IDC_MANUAL 1038
#define IDC_DESCRIPTION_GROUP 1043
#define IDC_BACKGROUND 1044
#define IDC_SIDE_PICTURE 1045
#define IDC_STEP_WELCOME 1046
#define IDC_STEP_CHOOSE 1047
#define IDC_STEP_INSTALL 1048
#define IDC_STEP_FINISH 1049
