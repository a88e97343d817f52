package javax.wireless.messaging;

/** Told when a message has arrived for a connection. */
public interface MessageListener {
    /**
     * Called once for each message that arrives for the connection; the
     * message is then taken with the connection's receive().
     */
    void notifyIncomingMessage(MessageConnection conn);
}
