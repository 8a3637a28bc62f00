/* Ids of the fax monitor's own resources, shared by the code and the
   resource script; its strings use the fax libraries' ids
   (faxcomn/fax_resource_ids.h). */
#ifndef FAXWATCH_IDS_H
#define FAXWATCH_IDS_H

#define IDD_FAXWATCH_DIALOG 102
#define IDR_MAINFRAME 128
#define IDC_MONITOR_MESSAGE 1000

#endif
