// Message maps: a static table per class binding messages, notification
// codes and control ids to member handlers, chained to the base class's
// table. A class publishes its table through a static ClassMessageMap()
// and answers GetMessageMap() with it:
//
//   const classlib::MessageMap* MyDialog::ClassMessageMap() {
//       static const classlib::MessageMapEntry entries[] = {
//           classlib::Command(BN_CLICKED, IDC_APPLY, &MyDialog::OnApplyNow),
//           classlib::CommandRange(CBN_SELCHANGE, IDC_PAPER, IDC_SOURCE, &MyDialog::OnSelChange),
//           classlib::Message(WM_HELP, &MyDialog::OnHelpInfo),
//       };
//       static const classlib::MessageMap map{CDialog::ClassMessageMap(), entries};
//       return &map;
//   }
#pragma once

#include <span>

#include "platform/window.h"

class CWnd;

namespace classlib {

// Reflected notifications: a control's own WM_COMMAND, handed back to the
// control's object when its dialog has no handler for it.
constexpr UINT kReflectBase = 0xBC00;

struct MessageMapEntry {
    UINT message = 0;
    UINT code = 0;    // WM_COMMAND / WM_NOTIFY: the notification code
    UINT firstId = 0; // WM_COMMAND / WM_NOTIFY: the control ids served
    UINT lastId = 0;
    // Exactly one handler is set.
    void (CWnd::*command)() = nullptr;
    void (CWnd::*commandId)(UINT id) = nullptr;
    void (CWnd::*notify)(NMHDR* header, LRESULT* result) = nullptr;
    LRESULT (CWnd::*handler)(WPARAM wParam, LPARAM lParam) = nullptr;
};

struct MessageMap {
    const MessageMap* base = nullptr;
    std::span<const MessageMapEntry> entries;
};

// The first entry of `map` or its bases for the message (and, for
// WM_COMMAND, WM_NOTIFY and reflected commands, the code and control id).
const MessageMapEntry* FindEntry(const MessageMap* map, UINT message, UINT code, UINT id);

// A notification `code` (BN_CLICKED...) from control `id`.
template <class T>
MessageMapEntry Command(UINT code, UINT id, void (T::*h)()) {
    MessageMapEntry e{WM_COMMAND, code, id, id};
    e.command = static_cast<void (CWnd::*)()>(h);
    return e;
}
// The same notification from any control of ids first to last; the handler gets the id.
template <class T>
MessageMapEntry CommandRange(UINT code, UINT first, UINT last, void (T::*h)(UINT)) {
    MessageMapEntry e{WM_COMMAND, code, first, last};
    e.commandId = static_cast<void (CWnd::*)(UINT)>(h);
    return e;
}
// A WM_NOTIFY of `code` from control `id`; the handler stores its answer in *result.
template <class T>
MessageMapEntry Notify(UINT code, UINT id, void (T::*h)(NMHDR*, LRESULT*)) {
    MessageMapEntry e{WM_NOTIFY, code, id, id};
    e.notify = static_cast<void (CWnd::*)(NMHDR*, LRESULT*)>(h);
    return e;
}
// Any other message; the handler's answer is the message's result.
template <class T>
MessageMapEntry Message(UINT message, LRESULT (T::*h)(WPARAM, LPARAM)) {
    MessageMapEntry e{message};
    e.handler = static_cast<LRESULT (CWnd::*)(WPARAM, LPARAM)>(h);
    return e;
}
// In a control's map: its own notification `code`, reflected from the parent.
template <class T>
MessageMapEntry ReflectedCommand(UINT code, void (T::*h)()) {
    MessageMapEntry e{kReflectBase + WM_COMMAND, code, 0, 0xFFFF};
    e.command = static_cast<void (CWnd::*)()>(h);
    return e;
}

} // namespace classlib
