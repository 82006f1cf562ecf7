// The connection to the source manager: loading it, sending triplets,
// opening and closing the manager and the source, and the layer's boxes.
#include <algorithm>
#include <cstring>

#include "sources/multitwain_inner.h"

namespace quorvane {
namespace {

// Zeroes the whole field and copies at most sizeof target - 2 characters, so the text always ends
// in zero bytes and longer text is cut short.
void CopyText(TW_STR32& target, const std::string& text) {
    std::memset(target, 0, sizeof target);
    std::strncpy(target, text.c_str(), sizeof target - 2);
}

// Every triplet goes through here and leaves its code in lastReturnCode; a null destination
// addresses the source manager itself.
bool Send(TW_IDENTITY* destination, TW_UINT32 group, TW_UINT16 argumentType, TW_UINT16 message, TW_MEMREF data) {
    TwainConnection& twain = Twain();
    // Preset so that, with no entry point loaded, nothing is sent and the call reads as
    // TWRC_FAILURE in TWAIN_ResultCode.
    twain.lastReturnCode = TWRC_FAILURE;
    if (twain.entry != nullptr)
        twain.lastReturnCode = twain.entry(&twain.application, destination, group, argumentType, message, data);
    return twain.lastReturnCode == TWRC_SUCCESS;
}

// Everything of the application's identity but the Id the source manager gives it.
void DescribeApplication(TW_IDENTITY& identity, int majorVersion, int minorVersion, int language, int country,
                         const std::string& version, const std::string& manufacturer, const std::string& family,
                         const std::string& product) {
    identity.Version.MajorNum = static_cast<TW_UINT16>(majorVersion);
    identity.Version.MinorNum = static_cast<TW_UINT16>(minorVersion);
    identity.Version.Language = static_cast<TW_UINT16>(language);
    identity.Version.Country = static_cast<TW_UINT16>(country);
    CopyText(identity.Version.Info, version);
    // Protocol 1.6, the same version TWAIN_LayerVersion reports as 106.
    identity.ProtocolMajor = 1;
    identity.ProtocolMinor = 6;
    identity.SupportedGroups = DG_CONTROL | DG_IMAGE;
    CopyText(identity.Manufacturer, manufacturer);
    CopyText(identity.ProductFamily, family);
    CopyText(identity.ProductName, product);
}

}  // namespace

TW_IDENTITY DefaultApplicationIdentity() {
    TW_IDENTITY identity{};
    DescribeApplication(identity, 1, 0, TWLG_USA, TWCY_USA, "<?>", "<?>", "<?>", "<?>");
    return identity;
}

TwainConnection& Twain() {
    // Built on first use with the default identity and state 1; TWAIN_RegisterApp later rewrites
    // that identity in place.
    static TwainConnection connection{.application = DefaultApplicationIdentity()};
    return connection;
}

void TWAIN_RegisterApp(int majorVersion, int minorVersion, int language, int country, const std::string& version,
                       const std::string& manufacturer, const std::string& family, const std::string& product) {
    // Only the descriptive fields change: the Id and the rest of the connection stay as they are.
    DescribeApplication(Twain().application, majorVersion, minorVersion, language, country, version, manufacturer,
                        family, product);
}

void TWAIN_WarningBox(const std::string& text) { ShowWarningBox({"TWAIN Error", text, true}); }

void TWAIN_ReportLastError(const std::string& text) { TWAIN_WarningBox(text); }

void TWAIN_Check(bool condition) {
    // Only shows the box; the caller carries on either way.
    if (!condition) ShowWarningBox({"MultiTWAIN", "Assertion failed", false});
}

bool TWAIN_CallManager(TW_UINT32 group, TW_UINT16 argumentType, TW_UINT16 message, TW_MEMREF data) {
    return Send(nullptr, group, argumentType, message, data);
}

bool TWAIN_CallSource(TW_UINT32 group, TW_UINT16 argumentType, TW_UINT16 message, TW_MEMREF data) {
    // Below state 4 this raises the assertion box, but the triplet is still sent.
    TWAIN_Check(Twain().state >= 4);
    return Send(&Twain().source, group, argumentType, message, data);
}

bool TWAIN_LoadManager() {
    TwainConnection& twain = Twain();
    // Already loaded: nothing is loaded again.
    if (twain.state >= 2) return true;
    std::string path = SourceManagerFolder();
    // A separator is added unless the folder is empty or already ends in one: "dir" becomes
    // "dir/TWAIN_32.DLL", and an empty folder gives just the file name.
    if (!path.empty() && path.back() != '/') path += '/';
    path += SourceManagerFile;
    LibraryHandle library = FileExists(path) ? LoadDynamicLibrary(path) : nullptr;
    if (library != nullptr) {
        auto* entry = reinterpret_cast<DSMENTRYPROC>(FindExport(library, "DSM_Entry"));
        if (entry != nullptr) {
            twain.library = library;
            twain.entry = entry;
            twain.state = 2;
        } else {
            // Without DSM_Entry the library is freed and the state stays 1.
            FreeDynamicLibrary(library);
        }
    }
    return twain.state >= 2;
}

bool TWAIN_OpenManager(WindowHandle owner) {
    TwainConnection& twain = Twain();
    twain.parent = owner;
    // The manager gets the address of twain.parent, which outlives the call; std::max keeps state
    // 4 or 5 when the manager was open already.
    if (TWAIN_LoadManager() && TWAIN_CallManager(DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &twain.parent))
        twain.state = std::max(twain.state, 3);
    return twain.state >= 3;
}

bool TWAIN_OpenChosenSource() {
    TwainConnection& twain = Twain();
    // Only from state 3: an open source has to be released first.
    if (twain.state != 3) return false;
    // An Id of 0 and an empty ProductName leave the choice of source to the manager, which fills
    // in this identity when it opens one.
    twain.source.Id = 0;
    twain.source.ProductName[0] = '\0';
    if (TWAIN_CallManager(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &twain.source)) twain.state = 4;
    return twain.state == 4;
}

bool TWAIN_StartSource(WindowHandle owner) {
    TwainConnection& twain = Twain();
    if (twain.state != 4) return false;
    // ShowUI follows the hide setting; ModalUI 0 asks for a modeless interface.
    twain.userInterface.ShowUI = twain.hideInterface ? 0 : 1;
    twain.userInterface.ModalUI = 0;
    twain.userInterface.hParent = reinterpret_cast<TW_HANDLE>(owner);
    TWAIN_CallSource(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &twain.userInterface);
    // Only an explicit TWRC_FAILURE stops here; other codes, such as TWRC_CHECKSTATUS, still count
    // as enabled and move to state 5.
    if (twain.lastReturnCode == TWRC_FAILURE) return false;
    twain.state = 5;
    return true;
}

bool TWAIN_StopSource() {
    TwainConnection& twain = Twain();
    // Disables only an enabled source; when that fails the state stays 5 and false comes back.
    if (twain.state == 5 && TWAIN_CallSource(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &twain.userInterface))
        twain.state = 4;
    return twain.state <= 4;
}

bool TWAIN_ReleaseSource() {
    TwainConnection& twain = Twain();
    // A running source is disabled before it is closed, one state at a time.
    if (twain.state == 5) TWAIN_StopSource();
    if (twain.state == 4 && TWAIN_CallManager(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &twain.source)) twain.state = 3;
    // True as well when no source was open.
    return twain.state <= 3;
}

bool TWAIN_CloseManager(WindowHandle owner) {
    TwainConnection& twain = Twain();
    // The source is closed first; if it stays open (state 4 or 5) the manager is not closed and
    // false comes back.
    TWAIN_ReleaseSource();
    twain.parent = owner;
    if (twain.state <= 3 && TWAIN_CallManager(DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &twain.parent)) twain.state = 2;
    return twain.state <= 2;
}

bool TWAIN_UnloadManager() {
    TwainConnection& twain = Twain();
    if (twain.state == 2) {
        // The entry point goes with the library, so later sends fall back to TWRC_FAILURE.
        FreeDynamicLibrary(twain.library);
        twain.library = nullptr;
        twain.entry = nullptr;
        twain.state = 1;
    }
    return twain.state == 1;
}

int TWAIN_State() { return Twain().state; }
TW_UINT16 TWAIN_ResultCode() { return Twain().lastReturnCode; }
int TWAIN_LayerVersion() { return 106; }
void TWAIN_SetHideInterface(bool hide) { Twain().hideInterface = hide; }
bool TWAIN_HideInterface() { return Twain().hideInterface; }

// The code comes from the source when one is open and from the manager at state 3. It is -1 below
// state 3 or when DAT_STATUS fails.
int TWAIN_ConditionCode() {
    TW_STATUS status{};
    const int state = Twain().state;
    if (state >= 4) return TWAIN_CallSource(DG_CONTROL, DAT_STATUS, MSG_GET, &status) ? status.ConditionCode : -1;
    if (state == 3) return TWAIN_CallManager(DG_CONTROL, DAT_STATUS, MSG_GET, &status) ? status.ConditionCode : -1;
    return -1;
}

}  // namespace quorvane
