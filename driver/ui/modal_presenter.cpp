/*
 * Keeps a borrowed pointer to a replacement presenter, which must outlive its use here.
 */
#include "driver/ui/modal_presenter.h"

namespace {
const ModalPresenter *replacement = nullptr;
}

const ModalPresenter &Dialog_Presenter() {
    return replacement ? *replacement : Dialog_SystemPresenter;
}

void Dialog_UsePresenter(const ModalPresenter *presenter) { replacement = presenter; }
