// While a class dialog or sheet runs modally, the platform's modal loop
// offers each message to the objects' PreTranslateMessage through a message
// filter. One filter per thread, however deep the modal dialogs nest, so a
// message is offered once.
#pragma once

namespace classlib {

class ModalMessageFilter {
public:
    ModalMessageFilter();
    ~ModalMessageFilter();
    ModalMessageFilter(const ModalMessageFilter&) = delete;
    ModalMessageFilter& operator=(const ModalMessageFilter&) = delete;
};

} // namespace classlib
