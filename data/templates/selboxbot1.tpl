</select>
</form>
<span class="stamp">Updated DateTime</span>
</body>
</html>
