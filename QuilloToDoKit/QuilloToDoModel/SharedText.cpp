#include "QuilloToDoKit/QuilloToDoModel/SharedText.h"

#include <ostream>
#include <utility>

namespace quillo {

SharedText::SharedText(std::string text) {
    // The empty text needs no room: every empty text is the one below.
    if (!text.empty()) block_ = new Block{.text = std::move(text)};
}

SharedText::~SharedText() {
    if (block_ && block_->references.fetch_sub(1, std::memory_order_acq_rel) == 1) delete block_;
}

const std::string& SharedText::emptyText() noexcept {
    static const std::string none;
    return none;
}

std::ostream& operator<<(std::ostream& out, const SharedText& text) { return out << text.str(); }

}  // namespace quillo
