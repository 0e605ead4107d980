// Fixture of the form tests: a selected-channel window over the console memory API made offline.
#pragma once

#include "../common/commonfixture.h"

#include "selectedchannel/form/selectedchannel.h"

namespace selchtest {

class FormFixture : public CommonFixture
{
protected:
    void SetUp() override
    {
        CommonFixture::SetUp();
        form = std::make_unique<NSSelectedChannel::selectedChannel>();
    }
    void TearDown() override
    {
        form.reset(); // unbinds while the memory API still lives
        CommonFixture::TearDown();
    }
    template <class T = QWidget>
    T *child(const QString &name)
    {
        return form->findChild<T *>(name);
    }

    std::unique_ptr<NSSelectedChannel::selectedChannel> form;
};

} // namespace selchtest
