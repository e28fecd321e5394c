/*
 * Presents a script string page as IString: reads point into the page's buffer, and writes go
 * through SetText, with a message on failure.
 */
#include "vm/native/vm_string_wrapper.h"

#include "base/usernotice/message_box.h"
#include "platform/text/sjis.h"
#include "vm/heap/page.h"

namespace kelp3vm {

const char* CStringWrapper::Get() { return reinterpret_cast<const char*>(page_->GetData()); }

void CStringWrapper::Set(const char* text)
{
    if (!page_->SetText(text ? text : ""))
        ShowErrorMessage("%s", platform::text::Sjis("IString::Set()\nallocMemoryエラー"));
}

} // namespace kelp3vm
