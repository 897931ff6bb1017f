// The clipboard watcher of the main window: a single copied word is looked up from English to
// Pashto and shown in the popup.
#include "main_window/MainWindow.h"

#include "lookup/SearchAddress.h"
#include "platform/ClipboardWatcher.h"
#include "popup_window/CopiedWord.h"
#include "popup_window/PopupWindow.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

void MainWindow::emptyClipboard()
{
    m_clipboardWatcher = new dorvanik::platform::ClipboardWatcher(this);
    m_clipboardWatcher->empty();
}

void MainWindow::watchClipboard()
{
    if (!m_clipboardWatcher->canWatch()) {
        // Said once, beside the option, rather than an option that silently does nothing.
        auto* notice = new QLabel(m_clipboardWatcher->whyNot(), centralWidget());
        notice->setToolTip(notice->text());
        notice->setObjectName(QStringLiteral("clipboardNotice"));
        notice->setWordWrap(true);
        notice->setGeometry(545, 463, 275, 30);
        return;
    }
    m_clipboardWatcher->textCopied = [this](const QString& text, bool whole) {
        onClipboardChanged(text, whole);
    };
    m_clipboardWatcher->start();
}

void MainWindow::onClipboardChanged(const QString& text, bool whole)
{
    const dorvanik::CopiedText copied = dorvanik::readCopiedText(text, whole);
    m_lastCopiedText = copied.lastCopiedText;
    if (!copied.isWord || !m_controls.translateCopiedWordCheck->isChecked() || !m_popupWindow) {
        return;
    }
    QPoint position = dorvanik::popupPosition(QSize(), m_popupWindow->size());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect screenArea = screen->geometry();
        position = screenArea.topLeft() + dorvanik::popupPosition(screenArea.size(), m_popupWindow->size());
    }
    m_popupWindow->showWord(m_lastCopiedText,
                            dorvanik::searchAddress(m_settings.serviceBase, m_lastCopiedText,
                                                    QStringLiteral("EnglishToPashto"), m_clientCode),
                            position);
}
