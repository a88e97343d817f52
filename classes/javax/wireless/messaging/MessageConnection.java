package javax.wireless.messaging;

import java.io.IOException;
import java.io.InterruptedIOException;
import javax.microedition.io.Connection;

/**
 * A connection that sends messages and, opened as a server, receives them.
 */
public interface MessageConnection extends Connection {
    /** The type of a text message. */
    String TEXT_MESSAGE = "text";
    /** The type of a binary message. */
    String BINARY_MESSAGE = "binary";

    /**
     * A new message of the type: addressed to the connection's destination
     * on a client connection, without address on a server one.
     *
     * @throws IllegalArgumentException for an unknown type
     */
    Message newMessage(String type);

    /**
     * A new message of the type to the address.
     *
     * @throws IllegalArgumentException for an unknown type
     */
    Message newMessage(String type, String address);

    /**
     * Sends the message and returns once it has gone.
     *
     * @throws NullPointerException for a null message
     * @throws IllegalArgumentException for a message that is incomplete, too
     *         large or of another implementation
     * @throws SecurityException when sending it is not permitted
     * @throws InterruptedIOException when the connection closes meanwhile
     * @throws IOException when it cannot be sent or the connection is closed
     */
    void send(Message msg) throws IOException, InterruptedIOException;

    /**
     * Waits for the next message for the connection and returns it.
     *
     * @throws InterruptedIOException when the connection closes meanwhile
     * @throws IOException on a client connection or a closed one
     * @throws SecurityException when receiving is not permitted
     */
    Message receive() throws IOException, InterruptedIOException;

    /**
     * Sets the listener of arriving messages (null: none).
     *
     * @throws IOException on a closed connection, or a listener on a client
     *         connection
     * @throws SecurityException when receiving is not permitted
     */
    void setMessageListener(MessageListener l) throws IOException;

    /**
     * The number of segments the message takes on the carrier, 0 when it
     * cannot be sent.
     */
    int numberOfSegments(Message msg);
}
