-- One rule for the number of an entry dated in another open year: billing asks the journal's own
-- procedure (SIGUIENTE_ASIENTO_EJERCICIO), which reads that year's highest entry under the entry
-- counter and hands out distinct numbers to one transaction that asks twice before writing.

SET TERM ^ ;

ALTER PROCEDURE ASIENTO_EN_EJERCICIO (FECHA DATE, ANTERIOR INTEGER = NULL, EJERCICIO_ANTERIOR INTEGER = NULL)
RETURNS (ASIENTO INTEGER) AS
DECLARE VARIABLE V_ANO INTEGER;
DECLARE VARIABLE V_CERRADO CHAR(1);
BEGIN
  ASIENTO = NULL;
  IF (FECHA IS NULL) THEN EXCEPTION E_APUNTE_DATOS;
  V_ANO = EXTRACT(YEAR FROM FECHA);
  -- Written again in the year it was: its number stays (the journal refuses a closed year).
  IF (ANTERIOR IS NOT NULL AND EJERCICIO_ANTERIOR = V_ANO) THEN
  BEGIN
    ASIENTO = ANTERIOR;
    EXIT;
  END
  V_CERRADO = NULL;
  SELECT FIRST 1 COALESCE(CERRADO, 'N') FROM EJERCICIOS WHERE EJERCICIO = :V_ANO INTO :V_CERRADO;
  IF (V_CERRADO IS NULL) THEN
    EXCEPTION E_EJERCICIO_INEXISTENTE
      'No se puede grabar el asiento porque no existe el ejercicio ' || V_ANO || ' de su fecha';
  IF (V_CERRADO = 'S') THEN
    EXCEPTION E_EJERCICIO_CERRADO
      'El ejercicio ' || V_ANO || ' está cerrado: no se pueden añadir, modificar ni eliminar sus apuntes';
  EXECUTE PROCEDURE SIGUIENTE_ASIENTO_EJERCICIO(:V_ANO) RETURNING_VALUES :ASIENTO;
  RDB$SET_CONTEXT('USER_TRANSACTION', 'CONTADOR_ASIENTOS', 'S');
END^

SET TERM ; ^
