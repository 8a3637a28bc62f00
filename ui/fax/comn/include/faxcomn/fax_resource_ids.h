/* Ids the fax language libraries hold: shared by the code and the .rc scripts. */
#ifndef ZERUV_FAX_RESOURCE_IDS_H
#define ZERUV_FAX_RESOURCE_IDS_H

/* Dialog templates */
#define IDD_FAX_PAGE_FRAME 5000
#define IDD_FAX_SETTINGS 5001
#define IDD_FAX_ABOUT 5002

/* Controls of the fax settings dialog */
#define IDC_FAX_PAPER_LIST 5501
#define IDC_FAX_RESOLUTION_LIST 5502
#define IDC_FAX_PORTRAIT 5701
#define IDC_FAX_LANDSCAPE 5702
#define IDC_FAX_PAPER_GROUP 5901
#define IDC_FAX_QUALITY_GROUP 5902
#define IDC_FAX_SIZE_LABEL 5903
#define IDC_FAX_RESOLUTION_LABEL 5904
#define IDC_FAX_PICTURE_FRAME 5907
#define IDC_FAX_LOGO 5906
#define IDC_FAX_PORTRAIT_PICTURE 6101
#define IDC_FAX_LANDSCAPE_PICTURE 6102

/* Controls of the About dialog */
#define IDC_FAX_SUPPORT_BUTTON 5101
#define IDC_FAX_DRIVER_NAME 5908
#define IDC_FAX_VERSION 5909
#define IDC_FAX_RIGHTS 5910

/* Pictures of the fax settings dialog */
#define IDB_FAX_LANDSCAPE 7002
#define IDB_FAX_PORTRAIT 7003
/* The logo our own language libraries show on the fax settings dialog */
#define IDB_FAX_LOGO 7004

/* The manifest an activation context is made from */
#define IDR_FAX_MANIFEST 2

/* Strings of the fax monitor */
#define IDS_FAX_SENDING 48
#define IDS_FAX_FILE_TOO_LARGE 49
#define IDS_FAX_MONITOR_CAPTION 50

/* Strings of the fax plug-in */
#define IDS_FAX_DOCUMENT_PAGE 6501
#define IDS_FAX_ABOUT_PAGE 6502
#define IDS_FAX_ABOUT_TEXT 6503
#define IDS_FAX_PAPER 6504
#define IDS_FAX_SIZE 6505
#define IDS_FAX_RESOLUTION 6506
#define IDS_FAX_QUALITY 6507
#define IDS_FAX_PORTRAIT 6508
#define IDS_FAX_LANDSCAPE 6509
#define IDS_FAX_RES_STANDARD 6512
#define IDS_FAX_RES_FINE 6513
#define IDS_FAX_RES_SUPERFINE 6514
#define IDS_FAX_SUPPORT_SITE 6515
#define IDS_FAX_PAPER_A4 6517
#define IDS_FAX_PAPER_LETTER 6518
#define IDS_FAX_PAPER_LEGAL 6519
#define IDS_FAX_RES_PHOTO 6520

#endif
