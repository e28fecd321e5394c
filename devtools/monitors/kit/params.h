#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/usernotice/dialog.h"
#include "devtools/monitors/kit/list_widgets.h"
#include "platform/ui/dialog_window.h"

namespace inspectorkit {

class CParamBase {
public:
    virtual ~CParamBase() = default;
    virtual void Attach(PaneHandle owner) { owner_ = owner; }
    PaneHandle GetOwner() const { return owner_; }

protected:
    PaneHandle owner_;
};

// A check box of a dialog.
class CParamCheckBox : public CParamBase {
public:
    using CParamBase::Attach;
    virtual void Attach(platform::ui::CDialogWindow* dialog, int controlId)
    {
        dialog_ = dialog;
        id_ = controlId;
    }
    bool IsChecked() const { return dialog_ && dialog_->IsChecked(id_); }
    void SetChecked(bool checked)
    {
        if (dialog_)
            dialog_->SetChecked(id_, checked);
    }

private:
    platform::ui::CDialogWindow* dialog_ = nullptr;
    int id_ = 0;
};

// One scroll bar of the owner window: a range of units, a page, and the
// position moved by scroll requests.
class CParamScrollBar : public CParamBase {
public:
    explicit CParamScrollBar(std::uint32_t bar) : bar_(bar) {}
    int page = 0;
    int range = 0;
    bool disableNoScroll = true;

    void UpdateInfo();
    void OnScroll(std::uint32_t request);
    int GetPosition() const;

private:
    std::uint32_t bar_;
};

class CHScrollBar : public CParamScrollBar {
public:
    CHScrollBar() : CParamScrollBar(platform::window::SB_HORZ) {}
};
class CVScrollBar : public CParamScrollBar {
public:
    CVScrollBar() : CParamScrollBar(platform::window::SB_VERT) {}
};

// The dialog in which the user sets the switches of a CListItem: one check
// box per switch, in switch order.
class CDialogSelectViewItem : public usernotice::CDialog {
public:
    CDialogSelectViewItem(platform::ui::DialogTemplate dialogTemplate, std::vector<int> controlIds);

    // "リスト表示項目選択" with its line of text, the boxes (id, caption) and OK and Cancel.
    static platform::ui::DialogTemplate MakeTemplate(int resourceId,
                                                     const std::vector<std::pair<int, std::string>>& boxes);

    // Modal; Cancel leaves the switches as they were.
    std::intptr_t Run(void* owner);

    bool initialised = false;
    CListItem item;

protected:
    std::intptr_t OnInitDialog(platform::ui::CDialogWindow* dialog, std::uintptr_t, std::intptr_t) override;
    std::intptr_t OnCommand(platform::ui::CDialogWindow* dialog, std::uintptr_t wparam, std::intptr_t) override;

private:
    platform::ui::DialogTemplate template_;
    std::vector<int> ids_;
    std::vector<CParamCheckBox> boxes_;
};

} // namespace inspectorkit
