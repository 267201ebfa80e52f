/*
 * Fetches firmware catalogues, firmware files and application version information on background
 * threads, compares the versions found with the product's firmware and the application, and offers
 * upgrades or downloads in asynchronous OK/Cancel boxes. getNewFwFiles and checkNewAppVersion each
 * replace the thread of their kind, waiting for the old one, and hand it the shared mailbox
 * through which results reach handleMessage. A catalogue answer can lead, through the user's
 * answer, to a firmware file download, whose text then starts the upgrade in the Upgrader page.
 * The application installer is fetched by a worker thread while the message thread waits for it.
 */
#include "app/MainComponent.h"

#include "app/Application.h"
#include "device/core/MidiController.h"
#include "firmware/ui/Upgrader.h"
#include "firmware/core/OnlineThreads.h"

#include <iostream>
#include <thread>
#include <utility>

namespace
{
// A version counts as newer than another when it is greater by more than this.
constexpr double kVersionMargin = 0.05;
// How often the waiting message thread reports an installer download in progress.
constexpr int kDownloadProgressMs = 500;

// An empty list adds nothing, so the message gets no heading; lines "a" and "b" give "\n\nChanges
// log:\n\n- a\n- b\n".
juce::String changeLogText(const juce::StringArray& lines)
{
    if (lines.isEmpty())
        return {};
    juce::String text = "\n\n" + TRANS("Changes log:") + "\n\n";
    for (const auto& line : lines)
        text << "- " << line << "\n";
    return text;
}

// Asynchronous OK/Cancel box with the information icon: button1 answers 1, button2 answers 0.
void showOptionBox(MainComponent& owner, const juce::String& title, const juce::String& message,
                   const juce::String& button1, const juce::String& button2, std::function<void(int)> answer)
{
    // With an interceptor no box is shown; the answer goes to the interceptor, which decides when
    // it is called.
    if (owner.optionBoxInterceptor)
    {
        owner.optionBoxInterceptor(title, message, button1, button2, std::move(answer));
        return;
    }
    juce::Component::SafePointer<MainComponent> safe(&owner);
    juce::AlertWindow::showOkCancelBox(juce::MessageBoxIconType::InfoIcon, title, message, button1, button2,
                                       nullptr,
                                       juce::ModalCallbackFunction::create(
                                           [safe, answer = std::move(answer)](int result)
                                           {
                                               // The window may have closed while the box was open.
                                               if (safe != nullptr && answer)
                                                   answer(result);
                                           }));
}
} // namespace

void MainComponent::showOkCancelBox(const juce::String& title, const juce::String& message,
                                    const juce::String& button1, const juce::String& button2,
                                    std::function<void(int)> answer)
{
    showOptionBox(*this, title, message, button1, button2, std::move(answer));
}

void MainComponent::getNewFwFiles(int /*mode*/, int product, const juce::String& url, int kind)
{
    // The flag tells the catalogue callback that an empty result is a failed firmware file rather
    // than a catalogue.
    fwDownloadThread = nullptr; // stops the previous request and waits for it
    firmwareFileExpected = kind == FileDownloadThread::FirmwareFile;
    fwDownloadThread = std::make_unique<FileDownloadThread>(url, mailbox, product, kind, onlineLimits);
    fwDownloadThread->startThread();
}

bool MainComponent::isOnlineRequestRunning() const
{
    // A thread counts only while it runs; a finished thread kept in its pointer does not.
    auto running = [](const juce::Thread* t) { return t != nullptr && t->isThreadRunning(); };
    return running(fwDownloadThread.get()) || running(appVersionThread.get()) ||
           running(deviceReportThread.get());
}

juce::Thread* MainComponent::getFirmwareDownloadThread() const
{
    return fwDownloadThread.get();
}

void MainComponent::checkNewAppVersion(const juce::String& url, int mode)
{
    appVersionThread = nullptr;
    appVersionThread = std::make_unique<AppVersionCheckThread>(url, mailbox, mode, onlineLimits);
    appVersionThread->startThread();
}

void MainComponent::fileDownloadThreadCallBackFwFilesJson(const FwFileModel& model)
{
    // A firmware file that could not be fetched comes back as an empty catalogue result: say so
    // rather than leave "Downloading firmware file..." shown for ever.
    if (std::exchange(firmwareFileExpected, false))
        updateStatus(TRANS("Error while downloading firmware file"));

    auto* mc = MidiController::getInstance();
    const double v = mc->firmwareVersion.asFloat();
    const bool deviceSide = mc->isObriForQzProduct();
    const double catalogueVersion = model.version.getDoubleValue();

    // Example: firmware 1.20 against catalogue 1.10 is beta, as 1.20 > 1.15; 1.12 is not. An
    // invalid model clears the flag of the core in use.
    const bool beta = model.valid && v > catalogueVersion + kVersionMargin;
    (deviceSide ? mc->deviceFwIsBeta : mc->hostFwIsBeta) = beta;
    if (auto* upgrader = getUpgraderClassPointer())
        upgrader->enableDisableRestoreFwButton(true);
    mc->updateDeviceInfosUi();

    // A result that arrives after the product went away offers nothing.
    if (connectionState == 0)
        return;

    const bool connected = mc->isConnected();
    // An offer needs a valid model and one of: a newer catalogue version, a product not connected
    // (in the bootloader), or a beta firmware with restoreOfficialFirmware set. Firmware 1.10
    // against catalogue 1.10, connected, gets no offer.
    if (!(model.valid && (catalogueVersion > v || !connected || (beta && restoreOfficialFirmware))))
    {
        if (deviceSide && connected)
            mc->switchObriToQzProduct();
        return;
    }

    // The restore request is used up once an offer is shown, whatever the user answers.
    restoreOfficialFirmware = false;
    const juce::String core = deviceSide ? TRANS(" (Device core)") : TRANS(" (Host core)");
    juce::String title, message;
    if (connected)
    {
        title = TRANS("New firmware available") + core;
        message =
            TRANS("A new firmware is available (Version ") + model.version +
            TRANS(") for the connected product") + core +
            juce::String::formatted(TRANS("\nWould you like to upgrade your product (current firmware is "
                                          "V%1.1f) ?"),
                                    v) +
            changeLogText(model.changelogs);
    }
    else
    {
        title = TRANS("Firmware available") + core;
        message = TRANS("Your product is in bootloader mode, would you like to upgrade it ?");
    }

    // The url is copied because the box answers after this method has returned.
    const auto url = model.url;
    showOptionBox(*this, title, message, TRANS("No"), TRANS("Yes, upgrade"),
                  [this, url](int result)
                  {
                      auto* controller = MidiController::getInstance();
                      // button1 "No" answers 1 and button2 "Yes, upgrade" answers 0, so 0 is the
                      // answer that starts the firmware file download.
                      if (result == 0)
                      {
                          updateStatus(TRANS("Downloading firmware file..."));
                          getNewFwFiles(1, controller->getSelectedProduct(), url,
                                        FileDownloadThread::FirmwareFile);
                      }
                      else if (result == 1 && controller->isObriForQzProduct() && controller->isConnected())
                      {
                          controller->switchObriToQzProduct();
                      }
                  });
}

void MainComponent::fileDownloadThreadCallBackFwFileHex(const juce::String& text)
{
    firmwareFileExpected = false;
    updateStatus("-");
    if (auto* upgrader = getUpgraderClassPointer())
        upgrader->autoStartFwUpgradeFromHexFileString(text);
}

void MainComponent::appDownloadThreadCallBackAppVersionJson(const AppVersionModel& model)
{
    const juce::String appVersion = lumaHostAppApplication::kAppVersion;
    const double a = appVersion.getDoubleValue();
    const double s = model.version.getDoubleValue();

    // Beta when the app is more than 0.05 above the server: 2.00 against 1.90. An offer needs the
    // server more than 0.05 above: 1.90 against 2.00; 1.93 against 1.90 gives neither.
    if (model.valid && a > s + kVersionMargin)
        versionLabel.setText(TRANS("Version") + " " + appVersion + " (beta)", juce::dontSendNotification);

    if (!(model.valid && a + kVersionMargin < s))
        return;

    const auto message = TRANS("A new application is available (Version ") + model.version +
                         juce::String::formatted(
                             TRANS("), would you like to update your app (current version is V%1.1f) ?"), a) +
                         changeLogText(model.changelogs);
    const auto url = model.url;
    showOptionBox(*this, TRANS("New application version available"), message, TRANS("No"),
                  TRANS("Yes, download new version"),
                  [this, url](int result)
                  {
                      // As with the firmware box, 0 is the second button, "Yes, download new
                      // version"; urls of 10 characters or fewer are ignored.
                      if (result != 0 || url.length() <= 10)
                          return;
                      if (downloadAppInstaller(url) != juce::File())
                          showAlert(
                              false, "File downloaded",
                              "The new app version was downloaded on your desktop, please close this app "
                              "and install the latest version",
                              nullptr);
                      else
                          showAlert(true, "Error while downloading file",
                                    "An error occured while downloading the app update", nullptr);
                  });
}

juce::File MainComponent::downloadAppInstaller(const juce::String& url)
{
    const auto folder = installerDownloadFolder != juce::File()
                            ? installerDownloadFolder
                            : juce::File::getSpecialLocation(juce::File::userDesktopDirectory);
    auto target = folder.getChildFile(OnlineDownloads::installerFileNameFromUrl(url));
    // When the name taken from the url would put the file anywhere but directly in the folder, the
    // fixed fallback name is used instead.
    if (target.getParentDirectory() != folder)
        target = folder.getChildFile(OnlineDownloads::kFallbackInstallerName);

    // The message thread waits for the download, as the user asked for it and nothing else
    // should happen meanwhile; the download itself is bounded in time.
    juce::WaitableEvent finished;
    // The worker writes result and signals finished through references to these locals; join comes
    // before result is read, so the worker never outlives them.
    BoundedHttp::Result result;
    std::thread worker(
        [&]
        {
            result = BoundedHttp::getToFile(url, target, OnlineDownloads::installerLimits(), nullptr);
            finished.signal();
        });
    // Prints a progress line to standard output every 500 ms until the worker signals, however
    // long the bounded download takes.
    while (!finished.wait(kDownloadProgressMs))
        std::cout << "downloading...\n" << std::flush;
    worker.join();

    // Any outcome other than Ok gives File(), which the caller treats as a failed download.
    return result.outcome == BoundedHttp::Outcome::Ok ? target : juce::File();
}
