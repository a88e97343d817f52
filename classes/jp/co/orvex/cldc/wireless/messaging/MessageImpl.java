package jp.co.orvex.cldc.wireless.messaging;

import java.util.Date;
import javax.wireless.messaging.Message;

/**
 * What every SMS message has: its address (the destination URL of a
 * message to send, "sms://" and the sender's number for a received one)
 * and, for a received message whose sender gave it, the time it was sent.
 */
abstract class MessageImpl implements Message {
    private String address;
    private final Date timestamp;

    MessageImpl(String address, Date timestamp) {
        this.address = address;
        this.timestamp = timestamp;
    }

    public String getAddress() {
        return address;
    }

    public void setAddress(String addr) {
        if (addr != null && SmsUrl.parse(addr) == null) {
            throw new IllegalArgumentException("Invalid SMS address: " + addr);
        }
        address = addr;
    }

    public Date getTimestamp() {
        return timestamp == null ? null : new Date(timestamp.getTime());
    }

    /** The port's message type: 1 text, 2 binary. */
    abstract int type();
}
