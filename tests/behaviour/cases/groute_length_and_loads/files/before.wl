 ***********************************
 ** No Estimated Load Information **
 ***********************************

 Please run groute first.
