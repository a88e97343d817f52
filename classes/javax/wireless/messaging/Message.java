package javax.wireless.messaging;

/** A message sent or received through a MessageConnection. */
public interface Message {
    /**
     * The destination of a message to send, or the sender of a received one;
     * null when none is set.
     */
    String getAddress();

    /**
     * Sets the address.
     *
     * @throws IllegalArgumentException when it is not an address of this
     *         message's kind
     */
    void setAddress(String addr);

    /** When the message was sent, or null when that is not known. */
    java.util.Date getTimestamp();
}
