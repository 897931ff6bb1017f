#include "platform/widgets/SuggestionList.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

namespace dorvanik::platform {

SuggestionList::SuggestionList(QLineEdit* field, QWidget* host)
    : QListWidget(host), m_field(field), m_watchedField(field)
{
    hide();
    // Clicks choose a word but leave the keyboard in the field.
    setFocusPolicy(Qt::NoFocus);
    viewport()->setFocusPolicy(Qt::NoFocus);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Ten rows fit under either field; where less room is left, the rest scroll.
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setUniformItemSizes(true);
    setMouseTracking(true);
    // The field's face (Pashto letters need theirs), at the size of the window's captions.
    QFont face = field->font();
    face.setPixelSize(kFontPixels);
    setFont(face);
    setLayoutDirection(field->layoutDirection());
    setAccessibleName(QStringLiteral("Suggestions"));
    connect(this, &QListWidget::itemEntered, this, [this](QListWidgetItem* item) { setCurrentItem(item); });
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const QString word = item->text();
        closeList();
        Q_EMIT wordClicked(word);
    });
    field->installEventFilter(this);
}

void SuggestionList::showWords(const QStringList& words)
{
    if (m_field == nullptr || !m_field->hasFocus() || words.isEmpty()) {
        closeList();
        return;
    }
    clear();
    addItems(words);
    setCurrentItem(nullptr);
    place();
    raise();
    show();
}

QStringList SuggestionList::words() const
{
    QStringList list;
    if (isVisible()) {
        for (int i = 0; i < count(); ++i) {
            list.append(item(i)->text());
        }
    }
    return list;
}

void SuggestionList::clearWords()
{
    closeList();
}

void SuggestionList::closeList()
{
    hide();
    clear();
}

void SuggestionList::place()
{
    QWidget* host = parentWidget();
    const int width = std::max(m_field->width(), kMinimumWidth);
    const int rows = std::min(count(), kVisibleRows);
    const QPoint below = m_field->mapTo(host, QPoint(0, m_field->height()));
    // Under the field, from the edge its text starts at.
    int left =
        m_field->layoutDirection() == Qt::RightToLeft ? below.x() + m_field->width() - width : below.x();
    left = std::clamp(left, 0, std::max(0, host->width() - width));
    const int height = std::min(rows * sizeHintForRow(0) + 2 * frameWidth(), host->height() - below.y());
    setGeometry(left, below.y(), width, height);
}

void SuggestionList::step(int by)
{
    const int last = count() - 1;
    int row = currentRow();
    if (row < 0) {
        row = by > 0 ? 0 : last;
    } else if (by < 0 && row == 0) {
        row = -1; // back to the text as typed
    } else {
        row = std::min(row + by, last);
    }
    if (row < 0) {
        setCurrentItem(nullptr);
        clearSelection();
    } else {
        setCurrentRow(row);
    }
}

bool SuggestionList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_watchedField) {
        return QListWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::InputMethod:
        // While an input method composes, its keys are its own.
        m_composing = !static_cast<QInputMethodEvent*>(event)->preeditString().isEmpty();
        break;
    case QEvent::FocusOut:
        if (isVisible()) {
            closeList();
            Q_EMIT closedByUser();
        }
        break;
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!isVisible() || m_composing ||
            (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0) {
            break;
        }
        switch (key->key()) {
        case Qt::Key_Down:
            step(1);
            return true;
        case Qt::Key_Up:
            step(-1);
            return true;
        case Qt::Key_Escape:
            closeList();
            Q_EMIT closedByUser();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (currentItem() != nullptr && !key->isAutoRepeat()) {
                const QString word = currentItem()->text();
                closeList();
                Q_EMIT wordTaken(word);
                return true;
            }
            break;
        default:
            break;
        }
        break;
    }
    default:
        break;
    }
    return QListWidget::eventFilter(watched, event);
}

} // namespace dorvanik::platform
