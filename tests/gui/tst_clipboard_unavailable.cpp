// A session where no program can watch the clipboard (run on a platform without an X server): the
// main window says so beside the option instead of offering an option that silently does nothing.
#include "GuiTest.h"

#include "clipboard_translation/ClipboardTranslation.h"
#include "main_window/MainWindow.h"
#include "platform/ClipboardWatcher.h"
#include "popup_window/PopupWindow.h"
#include "startup/WindowLinks.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>

class TestClipboardUnavailable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noticeBesideTheOption();
};

void TestClipboardUnavailable::noticeBesideTheOption()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    guitest::PrivateHome home;
    const auto settings = guitest::settingsFor(guitest::unreachableBase(), guitest::unreachableBase());
    MainWindow window(settings);
    PopupWindow popup(settings);
    dorvanik::ClipboardTranslation translation(settings, popup);
    dorvanik::linkClipboardTranslation(window, translation);
    window.show();
    QVERIFY(!translation.clipboardWatcher()->canWatch());
    const auto* notice = window.findChild<QLabel*>(QStringLiteral("clipboardNotice"));
    QVERIFY(notice);
    QVERIFY(notice->isVisible());
    QVERIFY(notice->text().contains(QStringLiteral("clipboard")));
    // Beside the option, on its line.
    const QRect option = window.controls().translateCopiedWordCheck->geometry();
    QVERIFY(notice->geometry().left() >= option.right());
    QVERIFY(notice->geometry().top() <= option.bottom() && notice->geometry().bottom() >= option.top());
    QCOMPARE(window.findChildren<QLabel*>(QStringLiteral("clipboardNotice")).size(), 1);
}

DORVANIK_GUI_TEST_MAIN(TestClipboardUnavailable)
#include "tst_clipboard_unavailable.moc"
