#include <cstdio>

#include "platform/ui/message_box.h"

namespace platform::ui {

namespace {
class CHeadlessMessageBox final : public IMessageBoxBackend {
public:
    MessageAnswer Show(const MessageBoxRequest& request) override
    {
        // One write per box so that boxes from several threads do not interleave.
        std::string line;
        if (!request.caption.empty())
            line += "[" + request.caption + "] ";
        line += request.text;
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
        return request.buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
    }
};
} // namespace

IMessageBoxBackend& HeadlessMessageBoxBackend()
{
    static CHeadlessMessageBox backend;
    return backend;
}

} // namespace platform::ui
