#include "ui/GenProPage.h"

#include "core/ProcessState.h"
#include "flash/FlashChannel.h"
#include "flash/FlashRoute.h"
#include "flash/FlashService.h"
#include "image/LoadBiosImage.h"
#include "update/PasswordCheck.h"
#include "update/ProgramRun.h"
#include "update/RomReadout.h"
#include "window/Messages.h"

namespace tarvik {

CGenProPage::CGenProPage() : PropertyPage(kTemplateId) {
    windows_.fileNameDialog = &fileName_;
    windows_.passwordDialog = &password_;
    windows_.progressDialog = &progress_;
    windows_.waitDialog = &wait_;
    process.generalPage = &windows_;
    doStartupWork();
}

void CGenProPage::doStartupWork() {
    // The start-up work decides the flash route for the rest of the run.
    const FlashRoute& route = ChooseFlashRoute();
    process.statusWord = 0;
    InstallFlashService();
    ReadRom();
    // A channel that cannot be opened makes the password query fail and the
    // check pass over; the result is not looked at here.
    OpenFlashDriver();
    PasswordEntry typed;
    if (!CheckSetupPassword(typed)) return;  // it closed the channel and set 0x40
    CloseFlashDriver();
    // No window of the program exists yet: the progress window has no owner.
    if (route.programsInBackground()) {
        progress_.create(nullptr);
    } else {
        wait_.create(nullptr);
    }
}

CGenProPage::~CGenProPage() {
    if (process.imageBuffer.exists()) {
        process.imageBuffer.release();
        process.newImage.data = nullptr;
        process.newImage.length = 0;
        process.newImageRelease = NewImageRelease{};
    }
    if (process.romCopy.exists()) {
        process.romCopy.release();
        process.romImage.data = nullptr;
    }
    if (process.alreadyRunning != 1) RemoveFlashService();
    if (process.generalPage == &windows_) process.generalPage = nullptr;
}

bool CGenProPage::onInitDialog() {
    PropertyPage::onInitDialog();
    windows_.bindWindow(this,
                        {listBox(kRomBiosInfo), listBox(kProgramStatus), listBox(kNewBiosInfo)});
    // Areas meant to be kept may be overwritten: the user must see what was ignored.
    for (const std::string& item : process.ignoredSettingItems) {
        windows_.appendStatusLine(IgnoredSettingLine(item));
    }
    return true;
}

void CGenProPage::onDestroy() {
    windows_.unbindWindow();
    PropertyPage::onDestroy();
}

void CGenProPage::onCommand(int id, int notifyCode) {
    if (notifyCode != static_cast<int>(platform::kBN_CLICKED)) return;
    // No command may use the driver channel or the loaded image during a run.
    if (ProgramRunInProgress()) return;
    switch (id) {
        case kLoadBiosFile:
            LoadBiosImage();
            break;
        case kSaveRomToFile:
            SaveRomToFile();
            break;
        case kProgramBios:
            OnProgramBios();
            break;
        default:
            break;  // Enter and Escape belong to the main window
    }
}

}  // namespace tarvik
