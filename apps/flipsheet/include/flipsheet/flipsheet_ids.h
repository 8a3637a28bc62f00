/* Ids of the guide's own resources, shared by the code and the resource
   script. Its texts come from the printer's language library
   (printprops_ids.h). */
#ifndef FLIPSHEET_IDS_H
#define FLIPSHEET_IDS_H

#define IDD_ABOUTBOX 100
#define IDD_FLIPSHEET 102
#define IDD_FLIPSHEET_RTL 142
#define IDR_MAINFRAME 128

#define IDC_CLOSE_GUIDE 1000
#define IDC_GUIDE_PICTURE 1001
#define IDC_GUIDE_TITLE 1004
#define IDC_GUIDE_STEPS 1005
#define IDC_GUIDE_SPARE 1007

/* The window-menu command of the About box and its menu text. */
#define IDM_ABOUTBOX 0x0010
#define IDS_ABOUTBOX 101

#endif
