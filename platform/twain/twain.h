// TWAIN's records and constants (protocol 1.x), as the published standard
// defines them. Shared by the TWAIN layer and our source manager.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Declares TWAIN's fixed-width types, its records laid out with 2-byte packing, the source
// manager's entry point type and the numeric codes used with it. The layouts must match the bytes
// sources and the source manager exchange, so changing a field type or the packing breaks every
// call across the entry point. The container and item-type codes also drive which containers
// ReadContainer accepts.
typedef int8_t TW_INT8;
typedef int16_t TW_INT16;
typedef int32_t TW_INT32;
typedef uint8_t TW_UINT8;
typedef uint16_t TW_UINT16;
typedef uint32_t TW_UINT32;
// A 16-bit boolean, which is why ItemSize gives it 2 bytes.
typedef uint16_t TW_BOOL;
// Handles name movable memory blocks, for example a capability's container.
typedef void* TW_HANDLE;
typedef void* TW_MEMREF;
// Thirty-four bytes: room for 33 characters and the terminating null.
typedef char TW_STR32[34];

#pragma pack(push, 2)

typedef struct {
    TW_UINT16 MajorNum;
    TW_UINT16 MinorNum;
    TW_UINT16 Language;
    TW_UINT16 Country;
    TW_STR32 Info;
} TW_VERSION;

typedef struct {
    TW_UINT32 Id;
    TW_VERSION Version;
    TW_UINT16 ProtocolMajor;
    TW_UINT16 ProtocolMinor;
    TW_UINT32 SupportedGroups;
    TW_STR32 Manufacturer;
    TW_STR32 ProductFamily;
    TW_STR32 ProductName;
} TW_IDENTITY;

typedef struct {
    // Each TW_BOOL takes 2 bytes, so the parent handle starts at offset 4 under this packing.
    TW_BOOL ShowUI;
    TW_BOOL ModalUI;
    TW_HANDLE hParent;
} TW_USERINTERFACE;

typedef struct {
    // pEvent points to a QuorvaneMessage of the application's queue.
    TW_MEMREF pEvent;
    TW_UINT16 TWMessage;
} TW_EVENT;

typedef struct {
    TW_UINT16 Count;
    // With 2-byte packing Reserved sits at offset 2, not 4.
    TW_UINT32 Reserved;
} TW_PENDINGXFERS;

typedef struct {
    TW_UINT16 Cap;
    TW_UINT16 ConType;
    // A handle to a block holding one of the containers below, of the type ConType names.
    TW_HANDLE hContainer;
} TW_CAPABILITY;

typedef struct {
    TW_UINT16 ItemType;
    // Item lies at offset 2, so the record takes 6 bytes.
    TW_UINT32 Item;
} TW_ONEVALUE;

typedef struct {
    TW_UINT16 ItemType;
    TW_UINT32 NumItems;
    TW_UINT32 CurrentIndex;
    TW_UINT32 DefaultIndex;
    // Items run on past this one-byte placeholder from offset 14, so sizeof does not give a filled
    // record's length.
    TW_UINT8 ItemList[1];
} TW_ENUMERATION;

typedef struct {
    TW_UINT16 ItemType;
    TW_UINT32 NumItems;
    // Here the items begin at offset 6.
    TW_UINT8 ItemList[1];
} TW_ARRAY;

typedef struct {
    TW_UINT16 ConditionCode;
    TW_UINT16 Reserved;
} TW_STATUS;

#pragma pack(pop)

// The source manager's one entry point.
typedef TW_UINT16 (*DSMENTRYPROC)(TW_IDENTITY* origin, TW_IDENTITY* destination, TW_UINT32 group,
                                  TW_UINT16 argumentType, TW_UINT16 message, TW_MEMREF data);

// Data groups.
#define DG_CONTROL 0x0001
// Groups are bit values; an identity's SupportedGroups combines them.
#define DG_IMAGE 0x0002

// Data argument types.
#define DAT_CAPABILITY 0x0001
#define DAT_EVENT 0x0002
#define DAT_IDENTITY 0x0003
#define DAT_PARENT 0x0004
#define DAT_PENDINGXFERS 0x0005
#define DAT_STATUS 0x0008
#define DAT_USERINTERFACE 0x0009
#define DAT_IMAGENATIVEXFER 0x0104

// Messages.
#define MSG_NULL 0x0000
#define MSG_GET 0x0001
#define MSG_GETCURRENT 0x0002
#define MSG_GETDEFAULT 0x0003
#define MSG_SET 0x0006
#define MSG_RESET 0x0007
#define MSG_XFERREADY 0x0101
#define MSG_CLOSEDSREQ 0x0102
#define MSG_CLOSEDSOK 0x0103
#define MSG_OPENDSM 0x0301
#define MSG_CLOSEDSM 0x0302
#define MSG_OPENDS 0x0401
#define MSG_CLOSEDS 0x0402
#define MSG_USERSELECT 0x0403
#define MSG_DISABLEDS 0x0501
#define MSG_ENABLEDS 0x0502
#define MSG_PROCESSEVENT 0x0601
#define MSG_ENDXFER 0x0701

// Return codes.
#define TWRC_SUCCESS 0
// On failure or TWRC_CHECKSTATUS, the condition code comes from DAT_STATUS into TW_STATUS.
#define TWRC_FAILURE 1
#define TWRC_CHECKSTATUS 2
#define TWRC_CANCEL 3
#define TWRC_DSEVENT 4
#define TWRC_NOTDSEVENT 5
#define TWRC_XFERDONE 6
#define TWRC_ENDOFLIST 7

// Condition codes.
#define TWCC_SUCCESS 0
#define TWCC_BUMMER 1
#define TWCC_LOWMEMORY 2
#define TWCC_NODS 3
#define TWCC_MAXCONNECTIONS 4
#define TWCC_OPERATIONERROR 5
#define TWCC_BADCAP 6
#define TWCC_BADPROTOCOL 9
#define TWCC_BADVALUE 10
#define TWCC_SEQERROR 11
#define TWCC_BADDEST 12
#define TWCC_CAPUNSUPPORTED 13
#define TWCC_CAPBADOPERATION 14
#define TWCC_CAPSEQERROR 15
#define TWCC_DENIED 16
#define TWCC_PAPERJAM 20
#define TWCC_PAPERDOUBLEFEED 21
#define TWCC_CHECKDEVICEONLINE 23

// Container types.
#define TWON_ARRAY 3
#define TWON_ENUMERATION 4
#define TWON_ONEVALUE 5
// ItemsAt has no place for a range, so ReadContainer refuses TWON_RANGE.
#define TWON_RANGE 6

// Item types.
#define TWTY_INT8 0x0000
#define TWTY_INT16 0x0001
#define TWTY_INT32 0x0002
#define TWTY_UINT8 0x0003
#define TWTY_UINT16 0x0004
#define TWTY_UINT32 0x0005
#define TWTY_BOOL 0x0006
#define TWTY_FIX32 0x0007
// This type and the string types have no ItemSize, so lists of them are refused.
#define TWTY_FRAME 0x0008
#define TWTY_STR32 0x0009
#define TWTY_STR64 0x000a
#define TWTY_STR128 0x000b
#define TWTY_STR255 0x000c

// Capabilities.
#define CAP_XFERCOUNT 0x0001
#define ICAP_PIXELTYPE 0x0101
#define ICAP_UNITS 0x0102
// Capability codes go in TW_CAPABILITY's Cap field.
#define ICAP_BITDEPTH 0x112b

// Pixel types.
#define TWPT_BW 0
#define TWPT_GRAY 1
#define TWPT_RGB 2

// Languages and countries.
#define TWLG_USA 13
#define TWCY_USA 1

#ifdef __cplusplus
}
#endif
