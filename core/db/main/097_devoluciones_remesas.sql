-- Bank returns that undo only what the bank collected, and remittances that never charge an
-- invoice without a bank account.
--
-- A return (DEVOLUCION_RECIBO) undoes the collections a remittance's "Pagos" made of the receipt
-- (COBRO_BASE.CODREMESA), with their postings; what was collected by other means (cash at the
-- office, a transfer) stands. The invoice then owes what the bank returned, so the next
-- remittance charges that alone. The return is dated: not after today, not before the collection
-- it returns, in a fiscal year that exists and is open. A receipt no remittance collected has
-- nothing the bank can return: its collection is undone with "Anular el pago".
--
-- An invoice whose direct-debit bank is emptied while it waits in a remittance not yet charged
-- leaves it (trigger VOLUNTA_BU_SIN_BANCO), and "Pagos" never charges an invoice without a bank:
-- such an invoice (one already so when this script came) leaves the remittance as one issued
-- after the charge date does.

CREATE EXCEPTION E_DEVOLUCION 'No es posible aplicar la devolución';

SET TERM ^ ;

-- Applies the bank's return of the receipt on FECHA for the reason MOTIVO: the remittance
-- collections of the invoice and their journal lines go, a movement 'DV' records the return
-- (minus what the bank had collected, with its date and reason), and the invoice is flagged
-- returned, out of its remittance, with its collected amount less what the bank returned
-- (DEVUELTO, the output). The invoice's row is held first. Refused, with nothing written, when
-- the invoice is gone, when no remittance collection of it stands, and for a date that is
-- missing, after today, before the collection returned, in a year that does not exist or is
-- closed; also when the collection returned lies in a closed year.
CREATE OR ALTER PROCEDURE DEVOLUCION_RECIBO (ICODRECAUDACION INTEGER, FECHA DATE, MOTIVO VARCHAR(60))
RETURNS (DEVUELTO DOUBLE PRECISION) AS
DECLARE VARIABLE V_COBRADO DOUBLE PRECISION;
DECLARE VARIABLE V_DEVUELTO CHAR(1);
DECLARE VARIABLE V_BANCO DOUBLE PRECISION;
DECLARE VARIABLE V_COBRO DATE;
DECLARE VARIABLE V_FECHA DATE;
DECLARE VARIABLE V_ANO INTEGER;
DECLARE VARIABLE V_CERRADO CHAR(1);
BEGIN
  V_COBRADO = NULL;
  SELECT COALESCE(AEUROIMPORTE, 0), COALESCE(DEVUELTO, 'N') FROM VOLUNTA WHERE CODRECAUDACION = :ICODRECAUDACION
    WITH LOCK INTO :V_COBRADO, :V_DEVUELTO;
  IF (V_COBRADO IS NULL) THEN EXCEPTION E_DEVOLUCION 'La factura ya no existe: otro usuario la ha eliminado';

  V_BANCO = NULL;
  V_COBRO = NULL;
  SELECT SUM(ROUND(EUROIMPORTE * 100, 0)), MAX(FECHACOBRO) FROM COBRO_BASE
    WHERE CODRECAUDACION = :ICODRECAUDACION AND CODREMESA IS NOT NULL
    INTO :V_BANCO, :V_COBRO;
  IF (COALESCE(V_BANCO, 0) <= 0) THEN
  BEGIN
    IF (V_DEVUELTO = 'S') THEN EXCEPTION E_DEVOLUCION 'A esta factura ya se le ha aplicado la devolución';
    IF (ROUND(V_COBRADO * 100, 0) <= 0) THEN
      EXCEPTION E_DEVOLUCION 'No se puede aplicar la devolución porque no está cobrado';
    EXCEPTION E_DEVOLUCION
      'No se puede aplicar la devolución porque la factura no se ha cobrado por una remesa bancaria; si se ha devuelto un cobro anotado a mano, anule el pago';
  END

  IF (FECHA IS NULL) THEN EXCEPTION E_DEVOLUCION 'Debe indicar la fecha de la devolución';
  V_FECHA = CAST(EXTRACT(YEAR FROM FECHA) || '-' || EXTRACT(MONTH FROM FECHA) || '-' || EXTRACT(DAY FROM FECHA) AS DATE);
  IF (V_FECHA > CAST('TODAY' AS DATE)) THEN
    EXCEPTION E_DEVOLUCION 'La fecha de la devolución no puede ser posterior a la fecha de hoy';
  IF (V_COBRO IS NOT NULL AND V_FECHA < V_COBRO) THEN
    EXCEPTION E_DEVOLUCION 'La fecha de la devolución no puede ser anterior a la del cobro que se devuelve, el '
      || LPAD(CAST(EXTRACT(DAY FROM V_COBRO) AS VARCHAR(2)), 2, '0') || '/'
      || LPAD(CAST(EXTRACT(MONTH FROM V_COBRO) AS VARCHAR(2)), 2, '0') || '/' || EXTRACT(YEAR FROM V_COBRO);
  V_ANO = EXTRACT(YEAR FROM V_FECHA);
  V_CERRADO = NULL;
  SELECT FIRST 1 COALESCE(CERRADO, 'N') FROM EJERCICIOS WHERE EJERCICIO = :V_ANO INTO :V_CERRADO;
  IF (V_CERRADO IS NULL) THEN
    EXCEPTION E_DEVOLUCION 'No es posible aplicar la devolución porque no existe el ejercicio ' || V_ANO;
  IF (V_CERRADO = 'S') THEN
    EXCEPTION E_DEVOLUCION 'No es posible aplicar la devolución porque el ejercicio ' || V_ANO || ' está cerrado';
  IF (EXISTS (SELECT 1 FROM EJERCICIOS WHERE ACTIVADO = 'S' AND CERRADO = 'S')
      OR EXISTS (SELECT 1 FROM COBRO_BASE B JOIN EJERCICIOS E ON E.EJERCICIO = EXTRACT(YEAR FROM B.FECHACOBRO)
                 WHERE B.CODRECAUDACION = :ICODRECAUDACION AND B.CODREMESA IS NOT NULL AND E.CERRADO = 'S')) THEN
    EXCEPTION E_DEVOLUCION 'No es posible aplicar la devolución porque el ejercicio está cerrado';

  DELETE FROM DIARIO WHERE CODRECAUDACION = :ICODRECAUDACION
    AND COBRO_BASE IN (SELECT CODIGO FROM COBRO_BASE WHERE CODRECAUDACION = :ICODRECAUDACION AND CODREMESA IS NOT NULL);
  DELETE FROM DIARIO_HISTORICO WHERE CODRECAUDACION = :ICODRECAUDACION
    AND COBRO_BASE IN (SELECT CODIGO FROM COBRO_BASE WHERE CODRECAUDACION = :ICODRECAUDACION AND CODREMESA IS NOT NULL);
  DELETE FROM COBRO_BASE WHERE CODRECAUDACION = :ICODRECAUDACION AND CODREMESA IS NOT NULL;

  DEVUELTO = V_BANCO / 100.00;
  INSERT INTO COBRO_BASE_MVTO (CODCOBROBASE_MVTO, CODRECAUDACION, TIPOMVTO, FECHAMVTO, EUROIMPORTE, MOTIVO)
    VALUES (GEN_ID(GEN_COBRO_BASE_MVTO, 1), :ICODRECAUDACION, 'DV', :V_FECHA, -:DEVUELTO, :MOTIVO);
  UPDATE VOLUNTA SET AEUROIMPORTE = (ROUND(COALESCE(AEUROIMPORTE, 0) * 100, 0) - :V_BANCO) / 100.00,
      DEVUELTO = 'S', FECHADEVOLUCION = :V_FECHA, MOTIVODEVOLUCION = :MOTIVO, CODREMESA_BANCARIA = NULL
    WHERE CODRECAUDACION = :ICODRECAUDACION;
END^

-- "Pagos" of a remittance (see 072_facturacion_ejercicios.sql), leaving out, besides the invoices
-- issued after the charge date, those without a bank: they leave the remittance uncharged.
CREATE OR ALTER PROCEDURE DARCOBRODOMI (CODREMESA INTEGER) AS
DECLARE VARIABLE V_APLICADO CHAR(1);
DECLARE VARIABLE V_FECHA DATE;
DECLARE VARIABLE V_TEXTO VARCHAR(100);
DECLARE VARIABLE V_CONTRA VARCHAR(20);
DECLARE VARIABLE V_FACTURA INTEGER;
DECLARE VARIABLE V_NUMERO VARCHAR(10);
DECLARE VARIABLE V_EMISION DATE;
DECLARE VARIABLE V_CENTIMOS DOUBLE PRECISION;
DECLARE VARIABLE V_COBRO INTEGER;
DECLARE VARIABLE V_BANCO VARCHAR(4);
BEGIN
  V_APLICADO = NULL;
  SELECT APLICADO_DOMI, FECHACARGO, TEXTO FROM REMESAS_BANCARIAS WHERE CODIGO = :CODREMESA
    WITH LOCK INTO :V_APLICADO, :V_FECHA, :V_TEXTO;
  IF (V_APLICADO IS NULL) THEN EXCEPTION E_REMESA_NO_EXISTE;
  IF (V_APLICADO = 'S') THEN EXCEPTION E_REMESA_APLICADA;
  IF (V_FECHA IS NULL OR EXTRACT(YEAR FROM V_FECHA) < 1900) THEN V_FECHA = CAST('TODAY' AS DATE);
  V_FECHA = CAST(EXTRACT(YEAR FROM V_FECHA) || '-' || EXTRACT(MONTH FROM V_FECHA) || '-' || EXTRACT(DAY FROM V_FECHA) AS DATE);
  IF (EXISTS (SELECT 1 FROM EJERCICIOS
              WHERE (ACTIVADO = 'S' OR EJERCICIO = EXTRACT(YEAR FROM :V_FECHA)) AND CERRADO = 'S')) THEN
    EXCEPTION E_COBRO_CERRADO;
  IF (NOT EXISTS (SELECT 1 FROM EJERCICIOS WHERE EJERCICIO = EXTRACT(YEAR FROM :V_FECHA))) THEN
    EXCEPTION E_EJERCICIO_INEXISTENTE
      'No es posible realizar el pago porque no existe el ejercicio ' || EXTRACT(YEAR FROM V_FECHA);
  V_CONTRA = NULL;
  SELECT FIRST 1 TRIM(CONTRA_COBROS) FROM IVA_IRPF ORDER BY CODIGO INTO :V_CONTRA;
  IF (COALESCE(V_CONTRA, '') IN ('', '-')) THEN EXCEPTION E_REMESA_CONTRAPARTIDA;
  FOR SELECT CODRECAUDACION FROM VOLUNTA WHERE CODREMESA_BANCARIA = :CODREMESA ORDER BY CODRECAUDACION
    INTO :V_FACTURA DO
  BEGIN
    SELECT ROUND(COALESCE(EUROTOTAL, 0) * 100, 0) - ROUND(COALESCE(AEUROIMPORTE, 0) * 100, 0), ULTFACTURA, FECHAEMISION,
           TRIM(COALESCE(CLIENTE_BANCO, ''))
      FROM VOLUNTA WHERE CODRECAUDACION = :V_FACTURA
      WITH LOCK INTO :V_CENTIMOS, :V_NUMERO, :V_EMISION, :V_BANCO;
    IF ((V_EMISION IS NOT NULL AND V_EMISION >= V_FECHA + 1) OR V_BANCO = '') THEN
      UPDATE VOLUNTA SET CODREMESA_BANCARIA = NULL WHERE CODRECAUDACION = :V_FACTURA;
    ELSE IF (V_CENTIMOS > 0) THEN
    BEGIN
      EXECUTE PROCEDURE DARCOBRO (:V_FACTURA, :V_FECHA, :V_CENTIMOS / 100.00, :V_CONTRA,
          'Cobro Factura: ' || COALESCE(TRIM(:V_NUMERO), ''), 'Remesa ' || :CODREMESA, SUBSTRING(:V_TEXTO FROM 1 FOR 50))
        RETURNING_VALUES :V_COBRO;
      UPDATE COBRO_BASE SET CODREMESA = :CODREMESA WHERE CODIGO = :V_COBRO;
      UPDATE VOLUNTA SET FECHACARGO = :V_FECHA WHERE CODRECAUDACION = :V_FACTURA;
    END
  END
  UPDATE REMESAS_BANCARIAS SET APLICADO_DOMI = 'S' WHERE CODIGO = :CODREMESA;
END^

-- An invoice whose bank is emptied, or put in a remittance without a bank, does not wait in a
-- remittance not charged yet: it leaves it.
CREATE OR ALTER TRIGGER VOLUNTA_BU_SIN_BANCO FOR VOLUNTA ACTIVE BEFORE UPDATE POSITION 5 AS
BEGIN
  IF ((NEW.CLIENTE_BANCO IS DISTINCT FROM OLD.CLIENTE_BANCO OR NEW.CODREMESA_BANCARIA IS DISTINCT FROM OLD.CODREMESA_BANCARIA)
      AND NEW.CODREMESA_BANCARIA IS NOT NULL AND TRIM(COALESCE(NEW.CLIENTE_BANCO, '')) = ''
      AND EXISTS (SELECT 1 FROM REMESAS_BANCARIAS WHERE CODIGO = NEW.CODREMESA_BANCARIA AND COALESCE(APLICADO_DOMI, 'N') <> 'S')) THEN
    NEW.CODREMESA_BANCARIA = NULL;
END^

SET TERM ; ^
