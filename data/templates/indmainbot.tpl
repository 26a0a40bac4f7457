</main>
<footer class="site-foot">
<span class="stamp">Updated DateTime</span>
</footer>
</body>
</html>
