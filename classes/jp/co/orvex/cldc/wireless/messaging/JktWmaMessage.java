package jp.co.orvex.cldc.wireless.messaging;

import java.util.Date;

/**
 * A received message as the receive native fills it: the type, the
 * sender's address, the send time as two words with its flag, and the
 * payload (bytes of a binary message, text of a text message).
 */
final class JktWmaMessage {
    static final int TEXT = 1;
    static final int BINARY = 2;

    int type;
    String address;
    int timeStampHigh;
    int timeStampLow;
    boolean timeStampAvailable;
    byte[] payloadData;
    String payloadText;

    /** The message object of what was received. */
    MessageImpl toMessage() {
        Date time = null;
        if (timeStampAvailable) {
            time = new Date(((long) timeStampHigh << 32) | (timeStampLow & 0xFFFFFFFFL));
        }
        if (type == BINARY) {
            return new BinaryMessageImpl(address, time, payloadData == null ? new byte[0] : payloadData);
        }
        return new TextMessageImpl(address, time, payloadText == null ? "" : payloadText);
    }
}
