// Files written whole or not at all. What the program writes for the user (documents, exports,
// labels, calendars, messages) goes first to a temporary file beside its destination (same
// folder, so the same disk: ".<name>.XXXXXX") and is moved over the real name only once it is
// complete, flushed to disk and closed without an error. A write that fails for any reason
// (disk full, no permission, a read-only folder) leaves nothing under the real name, an earlier
// file of that name as it was, and a reason in Spanish naming the file.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace plataforma {

// The reason of a failed write as the office reads it: "no queda espacio en el disco", "la
// carpeta es de solo lectura", "no hay permiso para escribir en la carpeta"... from a system
// error code (errno).
QString MotivoEscritura(int codigo);

// "No se ha podido escribir el fichero <fichero>: <motivo>".
QString MensajeEscritura(const QString& fichero, int codigo);

// One file being written. As a device: write to it (QTextStream, QXmlStreamWriter, QPdfWriter);
// a library that writes a file by its name writes rutaProvisional() instead. colocar() puts it
// in place; leaving it without colocar() (a failure on the way, an exception) removes the
// temporary file.
class FicheroEntero : public QIODevice {
public:
    explicit FicheroEntero(QString destino);
    ~FicheroEntero() override;

    const QString& destino() const { return m_destino; }

    // Creates the temporary file beside the destination and opens the device for writing.
    // False (error() says why) when the folder does not let a file be made.
    bool abrir();
    // The temporary file's name (it exists, empty) for a library that opens the file itself.
    QString rutaProvisional() const;
    // A failure the library writing rutaProvisional() reported: `codigo` is what errno held
    // right after it; 0 or a code that says nothing of the disk lets the folder tell the cause.
    void fallo(int codigo);

    // Flushes, syncs and closes the temporary file and moves it to the destination. With
    // `sinSobrescribir` an existing file of that name is never replaced (fails with "ya existe").
    // False, with the temporary file removed and nothing under the real name touched, on any
    // failure of this or an earlier write.
    bool colocar(bool sinSobrescribir = false);
    // Gives it up: the temporary file is removed.
    void descartar();

    bool fallido() const { return m_codigo != 0; }
    int codigoError() const { return m_codigo; }
    // "No se ha podido escribir el fichero <destino>: <motivo>"; empty while nothing failed.
    QString error() const;
    // The reason alone (MotivoEscritura), for a caller whose message already names the file.
    QString motivo() const;

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* datos, qint64 maximo) override;
    qint64 writeData(const char* datos, qint64 largo) override;

private:
    bool vaciar();
    void anotar(int codigo);
    void cerrarDescriptor();
    void quitarProvisional();

    QString m_destino;
    QString m_real;           // the file written: the destination, or the file it links to
    QByteArray m_provisional; // encoded name of the temporary file
    QByteArray m_pendiente;   // written but not yet handed to the system
    int m_fd = -1;
    int m_codigo = 0;
    bool m_colocado = false;
    mutable bool m_porNombre = false; // a library was given rutaProvisional()
};

// The whole of `datos` as the file `destino`, as FicheroEntero writes it. False and the message
// in *error when it could not be written.
bool EscribirFicheroEntero(const QString& destino, const QByteArray& datos, QString* error = nullptr,
                           bool sinSobrescribir = false);

} // namespace plataforma
