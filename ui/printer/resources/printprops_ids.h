/* String and bitmap ids that PrintProps reads from its language library and
   its bitmap library; shared by the code and the resource scripts, so plain
   preprocessor names. */
#ifndef PRINTPROPS_IDS_H
#define PRINTPROPS_IDS_H

#define IDS_NO_WATERMARK 146
#define IDS_DEFAULT_FAVORITE 202
/* The job check's message: the job's settings cannot be printed. */
#define IDS_DEVMODE_REFUSED 207

/* Paper source names. */
#define IDS_BIN_AUTO 4017
#define IDS_BIN_MANUAL 4018

/* Paper names, in the order of the paper table. */
#define IDS_PAPER_LETTER 108
#define IDS_PAPER_A4 116
#define IDS_PAPER_LEGAL 110
#define IDS_PAPER_B5 118
#define IDS_PAPER_ENV_MONARCH 123
#define IDS_PAPER_ENV_DL 120
#define IDS_PAPER_ENV_C5 121
#define IDS_PAPER_ENV_10 122
#define IDS_PAPER_A5 119
#define IDS_PAPER_POSTCARD 4063
#define IDS_PAPER_16K_195 4064
#define IDS_PAPER_16K_185 4065
#define IDS_PAPER_32K_135 4067
#define IDS_PAPER_32K_130 4068
#define IDS_PAPER_A6 340
#define IDS_PAPER_ENV_B5 4069
#define IDS_PAPER_EXECUTIVE 111
#define IDS_PAPER_FOLIO 109
#define IDS_PAPER_OFICIO 4070
#define IDS_PAPER_STATEMENT 411
#define IDS_PAPER_ENV_C6 4072
#define IDS_PAPER_270 4073
#define IDS_PAPER_271 4074
#define IDS_PAPER_276 6001
#define IDS_PAPER_277 6002
#define IDS_PAPER_278 6003
#define IDS_PAPER_279 6004
#define IDS_PAPER_280 6005

/* Texts of the manual duplex guide. */
#define IDS_GUIDE_TITLE 5103
#define IDS_GUIDE_STEPS 5104
#define IDS_GUIDE_CLOSE 5105
#define IDS_GUIDE_CAPTION 5106

/* Pictures of the bitmap library. */
#define IDB_DUPLEX_PORTRAIT_NONE 631
#define IDB_BANNER 901
#define IDB_DUPLEX_PORTRAIT_LONG 902
#define IDB_DUPLEX_PORTRAIT_SHORT 905

#endif
