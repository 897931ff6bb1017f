#include "platform/x11/ClipboardReader.h"

#include "platform/x11/X11.h"

#include <QSocketNotifier>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>

namespace dorvanik::platform::x11 {

namespace {

// How long the owner of the clipboard may take to answer one request before the read is given up.
constexpr int kAnswerDeadlineMs = 1000;

// The text forms asked for, in this order: UTF-8 first, Latin-1 last.
constexpr const char* kTargetNames[] = {"UTF8_STRING", "text/plain;charset=utf-8"};
constexpr int kLatin1Target = 2;

// The hint password managers offer beside a copied password, and the most of it that is read: its
// one known value is "secret".
constexpr char kHintTargetName[] = "x-kde-passwordManagerHint";
constexpr uint32_t kHintReadUnits = 16;

} // namespace

std::unique_ptr<ClipboardReader> ClipboardReader::connect(qsizetype readLimit)
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (!connection || xcb_connection_has_error(connection)) {
        if (connection) {
            xcb_disconnect(connection);
        }
        return nullptr;
    }
    return std::unique_ptr<ClipboardReader>(new ClipboardReader(connection, readLimit));
}

ClipboardReader::ClipboardReader(xcb_connection_t* connection, qsizetype readLimit)
    : m_connection(connection), m_readLimit(readLimit)
{
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    m_window = xcb_generate_id(m_connection);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    m_clipboard = internAtom(m_connection, "CLIPBOARD");
    m_incremental = internAtom(m_connection, "INCR");
    m_targets[0] = internAtom(m_connection, kTargetNames[0]);
    m_targets[1] = internAtom(m_connection, kTargetNames[1]);
    m_targets[kLatin1Target] = XCB_ATOM_STRING;
    m_targetsTarget = internAtom(m_connection, "TARGETS");
    m_hintTarget = internAtom(m_connection, kHintTargetName);
    // Two properties in turn, so that a late answer to a request given up is told from the next;
    // two others for the forms and the hint, so that an owner still writing the parts of a text
    // given up never writes into the answer to another request.
    m_properties[0] = internAtom(m_connection, "DORVANIK_CLIPBOARD_A");
    m_properties[1] = internAtom(m_connection, "DORVANIK_CLIPBOARD_B");
    m_properties[2] = internAtom(m_connection, "DORVANIK_CLIPBOARD_FORMS_A");
    m_properties[3] = internAtom(m_connection, "DORVANIK_CLIPBOARD_FORMS_B");
    xcb_flush(m_connection);

    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read, this);
    QObject::connect(m_notifier, &QSocketNotifier::activated, this, &ClipboardReader::handleEvents);
    m_deadline.setSingleShot(true);
    m_deadline.setInterval(kAnswerDeadlineMs);
    QObject::connect(&m_deadline, &QTimer::timeout, this, [this] {
        if (m_state == State::ReceivingParts) {
            finish(m_bytes, false);
        } else {
            finish(std::nullopt, true);
        }
    });
}

ClipboardReader::~ClipboardReader()
{
    delete m_notifier;
    xcb_destroy_window(m_connection, m_window);
    xcb_disconnect(m_connection);
}

bool ClipboardReader::isText(quint32 type) const
{
    return std::find(std::begin(m_targets), std::end(m_targets), type) != std::end(m_targets);
}

void ClipboardReader::read()
{
    if (m_state != State::Idle) {
        m_readAgain = true;
        return;
    }
    ask(Asked::Targets);
}

void ClipboardReader::empty()
{
    xcb_set_selection_owner(m_connection, XCB_NONE, m_clipboard, XCB_CURRENT_TIME);
    // A round trip: the server has dealt with the request when the answer comes.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    handleEvents();
}

void ClipboardReader::ask(Asked asked, int target)
{
    if (asked == Asked::Targets) {
        m_hint.clear();
    }
    m_state = State::AwaitingAnswer;
    m_asked = asked;
    m_target = target;
    int& turn = asked == Asked::Text ? m_textTurn : m_formsTurn;
    turn = 1 - turn;
    m_property = (asked == Asked::Text ? 0 : 2) + turn;
    m_bytes.clear();
    xcb_delete_property(m_connection, m_window, m_properties[m_property]);
    xcb_convert_selection(m_connection, m_window, m_clipboard, askedTarget(), m_properties[m_property],
                          XCB_CURRENT_TIME);
    xcb_flush(m_connection);
    m_deadline.start();
}

quint32 ClipboardReader::askedTarget() const
{
    switch (m_asked) {
    case Asked::Targets:
        return m_targetsTarget;
    case Asked::Hint:
        return m_hintTarget;
    case Asked::Text:
        break;
    }
    return m_targets[m_target];
}

void ClipboardReader::handleEvents()
{
    // Answers may have been queued while waiting for a reply: take every event there is.
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        Reply<xcb_generic_event_t> owned(event);
        handle(event);
    }
    if (xcb_connection_has_error(m_connection)) {
        m_notifier->setEnabled(false);
        if (m_state != State::Idle) {
            finish(std::nullopt, true);
        }
    }
}

void ClipboardReader::handle(const void* generic)
{
    const auto* event = static_cast<const xcb_generic_event_t*>(generic);
    switch (event->response_type & ~0x80) {
    case XCB_SELECTION_NOTIFY: {
        const auto* answer = reinterpret_cast<const xcb_selection_notify_event_t*>(event);
        if (m_state == State::AwaitingAnswer && answer->requestor == m_window &&
            answer->selection == m_clipboard && answer->target == askedTarget() &&
            (answer->property == XCB_ATOM_NONE || answer->property == m_properties[m_property])) {
            onAnswer(answer->property);
        }
        break;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (m_state == State::ReceivingParts && change->window == m_window &&
            change->atom == m_properties[m_property] && change->state == XCB_PROPERTY_NEW_VALUE) {
            onPart();
        }
        break;
    }
    default:
        break;
    }
}

void ClipboardReader::onTargetsAnswer(quint32 property)
{
    // The hint is asked for only where the owner names it: some owners answer any form with their
    // text. An owner that names no forms offers no hint.
    bool offersHint = false;
    if (property != XCB_ATOM_NONE) {
        Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, m_window, property, XCB_ATOM_ATOM, 0, 1024),
            nullptr));
        if (reply && reply->type == XCB_ATOM_ATOM && reply->format == 32) {
            const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
            const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t));
            offersHint = std::find(atoms, atoms + count, m_hintTarget) != atoms + count;
        }
        xcb_delete_property(m_connection, m_window, property);
    }
    ask(offersHint ? Asked::Hint : Asked::Text);
}

void ClipboardReader::onHintAnswer(quint32 property)
{
    if (property != XCB_ATOM_NONE) {
        Reply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(m_connection,
                                   xcb_get_property(m_connection, 0, m_window, property,
                                                    XCB_GET_PROPERTY_TYPE_ANY, 0, kHintReadUnits),
                                   nullptr));
        if (reply && reply->type != m_incremental && reply->format == 8) {
            m_hint = QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                                xcb_get_property_value_length(reply.get()));
        }
        xcb_delete_property(m_connection, m_window, property);
    }
    ask(Asked::Text);
}

void ClipboardReader::onAnswer(quint32 property)
{
    if (m_asked == Asked::Targets) {
        onTargetsAnswer(property);
        return;
    }
    if (m_asked == Asked::Hint) {
        onHintAnswer(property);
        return;
    }
    if (property == XCB_ATOM_NONE) {
        // The owner has no text in this form (or there is no owner): try the next form.
        if (m_target + 1 <= kLatin1Target) {
            ask(Asked::Text, m_target + 1);
        } else {
            finish(std::nullopt, true);
        }
        return;
    }
    // Only what the rule can use is read: at most the read limit, plus one unit to see whether
    // more follows.
    const uint32_t units = uint32_t(m_readLimit / 4 + 1);
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, 0, m_window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, units), nullptr));
    if (!reply) {
        finish(std::nullopt, true);
        return;
    }
    if (reply->type == m_incremental) {
        // A large text comes in parts: deleting the property asks for the next one.
        m_state = State::ReceivingParts;
        xcb_delete_property(m_connection, m_window, property);
        xcb_flush(m_connection);
        m_deadline.start();
        return;
    }
    if (!isText(reply->type)) {
        // The owner answered with something else (a picture, say): the clipboard holds no text.
        xcb_delete_property(m_connection, m_window, property);
        xcb_flush(m_connection);
        finish(std::nullopt, true);
        return;
    }
    m_type = reply->type;
    const auto* value = static_cast<const char*>(xcb_get_property_value(reply.get()));
    const int length = xcb_get_property_value_length(reply.get());
    QByteArray bytes(value, qMin<qsizetype>(length, m_readLimit));
    const bool whole = reply->bytes_after == 0 && length <= m_readLimit;
    xcb_delete_property(m_connection, m_window, property);
    xcb_flush(m_connection);
    finish(bytes, whole);
}

void ClipboardReader::onPart()
{
    const xcb_atom_t property = m_properties[m_property];
    const uint32_t units = uint32_t((m_readLimit - m_bytes.size()) / 4 + 1);
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, 1, m_window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, units), nullptr));
    if (!reply) {
        finish(m_bytes, false);
        return;
    }
    const int length = xcb_get_property_value_length(reply.get());
    if (length == 0) {
        finish(m_bytes, true);
        return;
    }
    if (!isText(reply->type)) {
        finish(std::nullopt, true);
        return;
    }
    m_type = reply->type;
    m_bytes.append(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
    if (m_bytes.size() > m_readLimit || reply->bytes_after > 0) {
        // Enough for the rule: the rest is not asked for.
        m_bytes.truncate(m_readLimit);
        finish(m_bytes, false);
        return;
    }
    m_deadline.start();
}

void ClipboardReader::finish(std::optional<QByteArray> bytes, bool whole)
{
    m_deadline.stop();
    m_state = State::Idle;
    m_bytes = QByteArray();
    std::optional<QString> text;
    if (bytes) {
        text = m_type == XCB_ATOM_STRING ? QString::fromLatin1(*bytes) : QString::fromUtf8(*bytes);
    }
    const QByteArray hint = std::exchange(m_hint, QByteArray());
    Q_EMIT readDone(text, whole, hint);
    if (m_readAgain && m_state == State::Idle) {
        m_readAgain = false;
        ask(Asked::Targets);
    }
}

} // namespace dorvanik::platform::x11
