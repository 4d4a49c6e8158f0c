#pragma once
// The program's resources as a resource script describes them: dialog
// templates, the string table, icons and bitmaps. The script is text; icons
// and bitmaps are named files whose bytes come with it (see Resources.h).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Styles a template can name.
// Window styles.
inline constexpr uint32_t kWS_POPUP = 0x80000000u;
inline constexpr uint32_t kWS_CHILD = 0x40000000u;
inline constexpr uint32_t kWS_MINIMIZE = 0x20000000u;
inline constexpr uint32_t kWS_VISIBLE = 0x10000000u;
inline constexpr uint32_t kWS_DISABLED = 0x08000000u;
inline constexpr uint32_t kWS_CAPTION = 0x00C00000u;
inline constexpr uint32_t kWS_BORDER = 0x00800000u;
inline constexpr uint32_t kWS_DLGFRAME = 0x00400000u;
inline constexpr uint32_t kWS_VSCROLL = 0x00200000u;
inline constexpr uint32_t kWS_HSCROLL = 0x00100000u;
inline constexpr uint32_t kWS_SYSMENU = 0x00080000u;
inline constexpr uint32_t kWS_THICKFRAME = 0x00040000u;
inline constexpr uint32_t kWS_GROUP = 0x00020000u;
inline constexpr uint32_t kWS_TABSTOP = 0x00010000u;
inline constexpr uint32_t kWS_MINIMIZEBOX = 0x00020000u;
inline constexpr uint32_t kWS_MAXIMIZEBOX = 0x00010000u;
// Extended window styles.
inline constexpr uint32_t kWS_EX_DLGMODALFRAME = 0x00000001u;
inline constexpr uint32_t kWS_EX_TOPMOST = 0x00000008u;
inline constexpr uint32_t kWS_EX_CONTROLPARENT = 0x00010000u;
// Dialog styles.
inline constexpr uint32_t kDS_3DLOOK = 0x0004u;
inline constexpr uint32_t kDS_FIXEDSYS = 0x0008u;
inline constexpr uint32_t kDS_SETFONT = 0x0040u;
inline constexpr uint32_t kDS_MODALFRAME = 0x0080u;
inline constexpr uint32_t kDS_CONTROL = 0x0400u;
inline constexpr uint32_t kDS_CENTER = 0x0800u;
// Control styles.
inline constexpr uint32_t kBS_PUSHBUTTON = 0x0u;
inline constexpr uint32_t kBS_DEFPUSHBUTTON = 0x1u;
inline constexpr uint32_t kBS_CHECKBOX = 0x2u;
inline constexpr uint32_t kBS_AUTOCHECKBOX = 0x3u;
inline constexpr uint32_t kBS_GROUPBOX = 0x7u;
inline constexpr uint32_t kBS_TYPEMASK = 0xFu;
inline constexpr uint32_t kES_LEFT = 0x0u;
inline constexpr uint32_t kES_PASSWORD = 0x20u;
inline constexpr uint32_t kES_AUTOHSCROLL = 0x80u;
inline constexpr uint32_t kLBS_NOTIFY = 0x1u;
inline constexpr uint32_t kLBS_SORT = 0x2u;
inline constexpr uint32_t kLBS_NOINTEGRALHEIGHT = 0x100u;
inline constexpr uint32_t kSS_LEFT = 0x0u;
inline constexpr uint32_t kSS_CENTER = 0x1u;
inline constexpr uint32_t kSS_RIGHT = 0x2u;
inline constexpr uint32_t kSS_ICON = 0x3u;
inline constexpr uint32_t kSS_BLACKRECT = 0x4u;
inline constexpr uint32_t kSS_GRAYRECT = 0x5u;
inline constexpr uint32_t kSS_WHITERECT = 0x6u;
inline constexpr uint32_t kSS_BLACKFRAME = 0x7u;
inline constexpr uint32_t kSS_GRAYFRAME = 0x8u;
inline constexpr uint32_t kSS_WHITEFRAME = 0x9u;
inline constexpr uint32_t kSS_NOPREFIX = 0x80u;
inline constexpr uint32_t kSS_BITMAP = 0xEu;
inline constexpr uint32_t kSS_ETCHEDFRAME = 0x12u;
inline constexpr uint32_t kSS_TYPEMASK = 0x1Fu;
inline constexpr uint32_t kSS_CENTERIMAGE = 0x200u;
inline constexpr uint32_t kSS_REALSIZEIMAGE = 0x800u;
inline constexpr uint32_t kPBS_SMOOTH = 0x1u;

// Numeric value of a style name known to the script parser, if any.
std::optional<uint32_t> StyleValue(std::string_view name);

enum class ControlKind {
    PushButton,
    DefPushButton,
    CheckBox,
    GroupBox,
    Edit,
    ListBox,
    Text,
    Icon,
    Picture,
    Frame,
    ProgressBar,
};
std::string_view ControlKindName(ControlKind kind);

struct ControlTemplate {
    ControlKind kind = ControlKind::Text;
    std::string className;  // "Button", "Edit", "ListBox", "Static", "msctls_progress32"
    std::string text;       // caption; for a picture or icon the resource name
    int id = -1;            // -1 for IDC_STATIC
    int x = 0, y = 0, cx = 0, cy = 0;
    uint32_t style = 0;
    uint32_t exStyle = 0;
};

struct DialogTemplate {
    int id = 0;
    bool extended = false;  // DIALOGEX
    int x = 0, y = 0, cx = 0, cy = 0;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    std::string caption;
    std::string fontName;  // empty: the system font
    int fontSize = 0;
    std::vector<ControlTemplate> controls;

    const ControlTemplate* control(int controlId) const;
};

struct ResourceScript {
    std::map<int, DialogTemplate> dialogs;
    std::map<int, std::string> strings;
    std::map<int, std::string> icons;    // id -> file name
    std::map<int, std::string> bitmaps;  // id -> file name
};

// Parses a resource script. On a syntax error returns false and describes the
// first error with its line number in error.
bool ParseResourceScript(std::string_view text, ResourceScript& out, std::string& error);

}  // namespace platform
